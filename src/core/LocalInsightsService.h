#pragma once

#include "LocalInsights.h"

#include "model/Records.h"

#include <QDateTime>
#include <QString>

// Counters about the library, computed from the library alone: no browser, file or clock is read.
// Pure functions.
namespace Quorvel::LocalInsightsService {

inline constexpr qint64 weekSeconds = 604'800;
inline constexpr qint64 staleAfterSeconds = 2'592'000; // 30 days

// The key of a day in PersistedState::modeUsageByDay: "yyyy-MM-dd" of the local date, so that the
// day turns at the user's midnight, not at UTC's.
QString dayKey(const QDateTime &time);

// The instant before which a tab counts as stale.
QDateTime staleCutoff(const QDateTime &now);

// A tab nobody used since the cutoff (strictly before it) that the user may safely be asked to
// sort: an ordinary web page that is neither core nor global.
bool isStale(const BrowserTab &tab, const QDateTime &cutoff);

QuorvelLocalInsights analyze(const PersistedState &state, const QDateTime &now);

} // namespace Quorvel::LocalInsightsService
