#pragma once

#include <QString>

namespace Quorvel {

// User text can be longer than any one place shows: a library keeps a page's title up to the
// thousands of characters a browser gives (LibraryTextBounds.h). Whatever shows user text (a
// label, a menu, a tooltip, a notification, the terminal) measures a bounded start of it, never
// the whole.

// The most characters of user text any one place shows.
inline constexpr qsizetype shownTextLimit = 400;
// The longest mode name an edit stores.
inline constexpr qsizetype modeNameLimit = 200;
// The most of a name quoted in a card's caption or sentence: enough to tell the mode, and short
// enough that the card stays a few lines. Where the name stands alone it shows whole.
inline constexpr qsizetype quotedNameLimit = 64;

// text itself when it has at most maxChars characters (UTF-16 units); otherwise its longest start
// of whole graphemes that leaves room for a closing "…", then "…". Never longer than maxChars.
QString boundedText(const QString &text, qsizetype maxChars = shownTextLimit);
// The longest start of whole graphemes of at most maxChars characters, without a mark.
QString limitedText(const QString &text, qsizetype maxChars);

} // namespace Quorvel
