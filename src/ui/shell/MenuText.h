#pragma once

#include "model/BoundedText.h"

#include <QString>

namespace Quorvel::MenuText {

// The most characters of one menu item: a menu is as wide as its widest item.
inline constexpr qsizetype itemLimit = 64;

// A menu item's label for text that comes from the user: "&" would otherwise mark a mnemonic
// and vanish, and a long text ends in "…" at itemLimit characters.
inline QString literal(const QString &text)
{
    QString escaped = boundedText(text, itemLimit);
    return escaped.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace Quorvel::MenuText
