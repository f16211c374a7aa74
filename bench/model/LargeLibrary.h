#pragma once

#include "model/Records.h"

namespace Quorvel::Bench {

// How big the generated library is. The defaults are a heavy but plausible user: every count is
// well above what the application itself keeps in everyday use.
struct LargeLibraryShape {
    int modes = 100;
    int tabsPerMode = 50;
    int inboxTabs = 40;
    int historyEvents = 500;
    int snapshots = 100;
    int tabsPerSnapshot = 50;
    int recentlyClosedTabs = 100;
    int usageDays = 30;
    int automations = 6;
};

// The same seed gives the same library, field for field. Times are whole seconds and every text is
// Cyrillic or ASCII, so the library survives a round trip through the library document unchanged.
PersistedState makeLargeLibrary(const LargeLibraryShape &shape = {}, quint32 seed = 1);

} // namespace Quorvel::Bench
