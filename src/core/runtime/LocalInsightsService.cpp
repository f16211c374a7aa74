#include "LocalInsightsService.h"

#include "model/URLNormalizationService.h"

#include <QSet>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace Quorvel::LocalInsightsService {

namespace {

// Seconds from a foreign library may be anything a double holds; the counter stays a number.
qint64 wholeMinutes(double seconds)
{
    const double minutes = std::trunc(seconds / 60);
    if (std::isnan(minutes))
        return 0;
    if (minutes >= double(std::numeric_limits<qint64>::max()))
        return std::numeric_limits<qint64>::max();
    if (minutes <= double(std::numeric_limits<qint64>::min()))
        return std::numeric_limits<qint64>::min();
    return qint64(minutes);
}

// What de-duplicating the tabs would fold away: it keeps one tab per canonical address, so only
// the addresses need counting, not the merged tabs built.
qint64 foldedTabs(const QList<BrowserTab> &tabs)
{
    QSet<QString> addresses;
    addresses.reserve(tabs.size());
    for (const BrowserTab &tab : tabs)
        addresses.insert(URLNormalizationService::normalized(tab.url));
    return tabs.size() - addresses.size();
}

// Whether the tab counts as stale once it is old enough: an ordinary web page that is neither core
// nor global.
bool mayBeStale(const BrowserTab &tab)
{
    return tab.role != TabRole::core && tab.role != TabRole::global && !tab.isProtected();
}

qint64 saturatingAdd(qint64 total, qint64 value)
{
    qint64 sum = 0;
    if (__builtin_add_overflow(total, value, &sum))
        return value > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return sum;
}

} // namespace

QString dayKey(const QDateTime &time)
{
    return time.toLocalTime().date().toString(u"yyyy-MM-dd");
}

QDateTime staleCutoff(const QDateTime &now)
{
    return now.addSecs(-staleAfterSeconds);
}

bool isStale(const BrowserTab &tab, const QDateTime &cutoff)
{
    return tab.lastActiveAt < cutoff && mayBeStale(tab);
}

const TabFiguresMemo::Figures &TabFiguresMemo::figures(const WorkMode &mode)
{
    // Asked already in this analysis (a foreign library may repeat an id), or seen in the last one.
    if (const auto asked = m_asked.find(mode.id); asked != m_asked.end() && asked->tabs == mode.tabs)
        return *asked;
    if (const auto seen = m_seen.constFind(mode.id); seen != m_seen.cend() && seen->tabs == mode.tabs)
        return *m_asked.insert(mode.id, *seen);
    Figures figures { mode.tabs, foldedTabs(mode.tabs), {} };
    for (const BrowserTab &tab : mode.tabs) {
        if (mayBeStale(tab))
            figures.staleCandidates.append(tab.lastActiveAt);
    }
    return *m_asked.insert(mode.id, std::move(figures));
}

void TabFiguresMemo::turn()
{
    m_seen = std::exchange(m_asked, {});
}

QuorvelLocalInsights analyze(const PersistedState &state, const QDateTime &now, TabFiguresMemo *memo)
{
    const QDateTime weekAgo = now.addSecs(-weekSeconds);
    const QDateTime cutoff = staleCutoff(now);
    QuorvelLocalInsights insights;

    const auto forgotten
        = [&](const BrowserTab &tab) { return tab.role == TabRole::temporary && tab.lastActiveAt < weekAgo; };
    for (const WorkMode &mode : state.modes) {
        // The same page in two modes is each mode's own, so duplicates are counted per mode.
        if (memo) {
            const TabFiguresMemo::Figures &figures = memo->figures(mode);
            insights.duplicateTabs += figures.folded;
            insights.staleTabs += std::count_if(figures.staleCandidates.cbegin(), figures.staleCandidates.cend(),
                [&](const QDateTime &used) { return used < cutoff; });
        } else {
            insights.duplicateTabs += foldedTabs(mode.tabs);
        }
        for (const BrowserTab &tab : mode.tabs) {
            if (!memo)
                insights.staleTabs += isStale(tab, cutoff);
            insights.forgottenTemporaryTabs += forgotten(tab);
            if (tab.isSleeping) {
                ++insights.sleepingTabs;
                insights.estimatedSleepingMemoryMB
                    = saturatingAdd(insights.estimatedSleepingMemoryMB, tab.estimatedMemoryMB.value_or(0));
            }
        }
    }
    for (const BrowserTab &tab : state.inbox)
        insights.forgottenTemporaryTabs += forgotten(tab);

    const auto today = state.modeUsageByDay.constFind(dayKey(now));
    if (today != state.modeUsageByDay.cend() && !today->isEmpty()) {
        double total = 0;
        auto best = today->cbegin();
        for (auto entry = today->cbegin(); entry != today->cend(); ++entry) {
            total += entry.value();
            if (entry.value() > best.value())
                best = entry;
        }
        insights.focusedMinutesToday = wholeMinutes(total);
        // A deleted mode may still lead the day; then no name is shown rather than the runner-up's.
        for (const WorkMode &mode : state.modes) {
            if (mode.id == best.key()) {
                insights.topModeNameToday = mode.name;
                break;
            }
        }
    }

    for (const HistoryEvent &event : state.history)
        insights.switchesLastWeek += event.kind == HistoryEventKind::switchMode && event.createdAt >= weekAgo;
    if (memo)
        memo->turn();
    return insights;
}

} // namespace Quorvel::LocalInsightsService
