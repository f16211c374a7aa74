#pragma once

#include "AddressOffer.h"

#include "model/Records.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QSet>

#include <functional>

// What a connector switch sends the extension and how the tabs it reports come back into a mode.
// Pure functions, tested from tables.
namespace Quorvel::SwitchPlan {

// The longest address the browser opens, in characters; it leaves a tab asked for a longer one
// blank.
inline constexpr qsizetype longestAddress = 2 * 1024 * 1024;

// Whether a tab goes into a plan: not temporary, and an http or https address with a host that is
// no longer than the browser opens.
bool isEligible(const BrowserTab &tab);

// The tab whose page was shown last: the latest lastActiveAt, the earlier tab on equal times.
// Nothing for no tabs.
const BrowserTab *mostRecentlyUsed(const QList<BrowserTab> &tabs);

// What the user is told after a switch to target of its tabs that the plan left out only because
// the browser would not open their addresses; nothing when there are none.
std::optional<QString> tooLongNotice(const WorkMode &target);

// "modeID", "sourceModeID", "strategy" (the source's), "tabs" (the target's eligible tabs as rows
// of "url", "pinned", "role", "active") and "sourceGlobalURLs" (every global tab of the source).
// A row is active when its address is that of the target's most recently used tab, whatever
// that tab's role or scheme.
QJsonObject planParameters(const WorkMode &target, const WorkMode &source);

// "modeID", the three domain lists, "disableAutoplay" and "dailyLimitMinutes" (0 for none).
QJsonObject policyParameters(const WorkMode &mode);

// Which side of a switch a reported window belongs to, for its stored tabs that no row reports.
// The target keeps those the plan leaves out (temporary ones, pages that are no web address),
// detached from any browser tab, because its window was built from the plan. The source drops only
// a page the user closed there: one whose browser tab id the present connection has already
// reported in this mode's window. Every other tab stays, detached: a new mode's starter tabs, tabs
// added by hand, and tabs of an earlier browser run, whose ids a new run hands out again.
enum class Side { target, source };

// The address a window report's row stands for: the one a switch asked for ("requestedUrl") when
// the page went elsewhere without the user's input, else the one it shows ("url").
QString storedAddress(const QJsonObject &row);

// The tabs of a merge's result (the first tabs of `merged`, one per row of `rows`, as merge built
// them) whose page ended at another web address than the one stored: the tab, both addresses.
QList<AddressOffer::Tab> redirectedTabs(const QJsonValue &rows, const QList<BrowserTab> &merged);

// The browser tab ids ("nativeID") of a window report's rows; none when it is no array.
QSet<QString> nativeIDs(const QJsonValue &rows);

// An address of the plan that the reported window does not show, for telling the user which
// page kept a switch from matching (a page that redirects elsewhere): first one the window shows
// in no spelling, else one it shows only in another spelling. Nothing when every address is
// there or the report is no array.
std::optional<QString> unmatchedAddress(const QJsonObject &plan, const QJsonValue &rows);

// The mode's tabs after a window report: one tab per row with a non-empty "url", in the
// browser's order, at the row's stored address (storedAddress) and lent the identity of a stored
// tab it matches there (see KnownTabMatcher), then the kept stored tabs. The row marked active is
// used now; every other row just before now (a source's row no later than its stored time, since
// the source's window was only left, not opened). The first ownCount tabs of `known` are the
// mode's own (only those can be kept); the rest only lend identities (the source's global tabs,
// for a target). `reported` holds the ids the present connection has reported in this mode's
// window before (the source's rule). Nothing when the report is no array of objects.
std::optional<QList<BrowserTab>> merge(const QJsonValue &rows, const QList<BrowserTab> &known, qsizetype ownCount,
    Side side, const QSet<QString> &reported, const QDateTime &now);

// Whether all the library knows of the tab's page is its address: no title, or one the browser or
// Quorvel made of the address (a page opened asleep or still loading, a tab added by hand).
bool isKnownByAddress(const BrowserTab &tab);

// The mode's tabs with the titles the browser shows now, from a report of a window (the rows of
// browser.snapshot): a tab whose browser id a row names takes that row's title, when `reported`
// says the present connection reported the id for it. An empty title or a sleeping tab's says
// nothing new (a tab opened asleep shows its address until it loads). Nothing when no title
// changed or the report is no array.
std::optional<QList<BrowserTab>> followTitles(
    const QJsonValue &rows, QList<BrowserTab> tabs, const std::function<bool(const BrowserTab &)> &reported);

} // namespace Quorvel::SwitchPlan
