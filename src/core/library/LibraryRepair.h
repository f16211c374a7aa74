#pragma once

#include "model/Records.h"

namespace Quorvel {

class Clock;

// What a library read from disk, the sync folder or a backup goes through before the store takes
// it: repairs of what would break the store, and the one-way migration of older versions' seed
// texts and rules up to the current schema.
namespace LibraryRepair {

enum class Outcome { unchanged, modesWereMissing };

// A library without modes gets the first-run mode (made active) and keeps its inbox, history,
// snapshots and rules; then: a dangling active mode points at the first mode, history is cut to
// 500 events, snapshots to 100, the recently closed list to 100, blank mode names become
// "Без названия", and a tab whose id repeats an earlier tab's id in its mode gets a new one. Returns modesWereMissing when the first-run mode had to be added.
Outcome normalizeLoaded(PersistedState &state, const Clock &clock);

// Brings a library below the current schema version up to it: Russian seed texts (below 3),
// repaired seed rules (below 4), an explicit recently-closed list (below 5). A library at the
// current version passes through unchanged.
void migrateSeedContent(PersistedState &state);

// The domain of the seed rule that routes the code-hosting service to the development mode.
inline constexpr char16_t seedRuleDomain[] = u"github.com";

} // namespace LibraryRepair

} // namespace Quorvel
