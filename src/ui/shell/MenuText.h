#pragma once

#include "model/BoundedText.h"

#include <QString>

namespace Quorvel::MenuText {

// A menu item's label for text that comes from the user: "&" would otherwise mark a mnemonic
// and vanish, and only the text's bounded start is measured.
inline QString literal(const QString &text)
{
    QString escaped = boundedText(text);
    return escaped.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace Quorvel::MenuText
