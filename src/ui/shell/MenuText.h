#pragma once

#include <QString>

namespace Quorvel::MenuText {

// A menu item's label for text that comes from the user: "&" would otherwise mark a mnemonic
// and vanish.
inline QString literal(const QString &text)
{
    QString escaped = text;
    return escaped.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace Quorvel::MenuText
