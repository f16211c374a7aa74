#pragma once

#include "LocalInsights.h"

#include "model/Records.h"

#include <QDateTime>
#include <QHash>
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

// What the analysis finds in each mode's tabs that does not depend on the time (what
// de-duplicating would fold away, which tabs may count as stale once old enough), remembered from
// one analysis to the next for a caller that analyses the library at every change. A mode whose
// tab list equals the one seen last time is not read again; a list the change did not touch is
// still the very list seen, which makes the comparison immediate.
class TabFiguresMemo {
public:
    struct Figures {
        QList<BrowserTab> tabs;
        qint64 folded = 0;
        // When each tab that may count as stale was last used.
        QList<QDateTime> staleCandidates;
    };

    const Figures &figures(const WorkMode &mode);
    // Forgets the modes not asked for since the last turn.
    void turn();

private:
    QHash<QUuid, Figures> m_seen;
    QHash<QUuid, Figures> m_asked;
};

QuorvelLocalInsights analyze(const PersistedState &state, const QDateTime &now, TabFiguresMemo *memo = nullptr);

} // namespace Quorvel::LocalInsightsService
