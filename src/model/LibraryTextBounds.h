#pragma once

#include "model/BoundedText.h"
#include "model/Records.h"

namespace Quorvel {

// A library read from a file (the state file, a backup, a mode template, the synchronised copy)
// may carry texts of any length: an older version kept whatever an import brought, and any file
// can be edited by hand. They are cut where the library is taken in, so nothing past that point
// meets a text longer than an edit or the browser could have made. Addresses are never cut: a cut
// address is another page.

// The longest tab title a library keeps: a browser itself cuts a page's title there.
inline constexpr qsizetype tabTitleLimit = 4096;
// The longest session goal: as long as the goal's field lets the user type.
inline constexpr qsizetype modeGoalLimit = shownTextLimit;

// Cuts the mode's name to modeNameLimit, its goal to modeGoalLimit and its tabs' titles to
// tabTitleLimit, each at a grapheme's end. Returns how many texts were cut.
qsizetype boundModeTexts(WorkMode &mode);
// The same for every mode and every tab the library holds (the inbox, the snapshots, the recently
// closed).
qsizetype boundLibraryTexts(PersistedState &library);

// What the user is told of a library taken in: `told` (may be empty), and when the reading cut any
// texts, how many, after it.
QString withTextsCutNotice(const QString &told, qsizetype count);

} // namespace Quorvel
