#pragma once

#include "model/Records.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QSet>

// What a connector switch sends the extension and how the tabs it reports come back into a mode.
// Pure functions, tested from tables.
namespace Quorvel::SwitchPlan {

// The longest address the browser opens, in characters; it leaves a tab asked for a longer one
// blank.
inline constexpr qsizetype longestAddress = 2 * 1024 * 1024;

// Whether a tab goes into a plan: not temporary, and an http or https address with a host that is
// no longer than the browser opens.
bool isEligible(const BrowserTab &tab);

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

// The browser tab ids ("nativeID") of a window report's rows; none when it is no array.
QSet<QString> nativeIDs(const QJsonValue &rows);

// An address of the plan that the reported window does not show, for telling the user which
// page kept a switch from matching (a page that redirects elsewhere): first one the window shows
// in no spelling, else one it shows only in another spelling. Nothing when every address is
// there or the report is no array.
std::optional<QString> unmatchedAddress(const QJsonObject &plan, const QJsonValue &rows);

// The web address the reported window shows in place of the plan's address planned (where a page
// redirected to): rows matching the plan's other addresses or the source's global ones exactly are
// set aside, then a row that is planned in another spelling, else the row that stands at planned's
// place among those left. Nothing when there is none or it is no http or https address.
std::optional<QString> shownInPlaceOf(const QJsonObject &plan, const QJsonValue &rows, const QString &planned);

// The mode's tabs after a window report: one tab per row with a non-empty "url", in the
// browser's order, each lent the identity of a stored tab it matches (see KnownTabMatcher), then
// the kept stored tabs. The first ownCount tabs of `known` are the mode's own (only those can be
// kept); the rest only lend identities (the source's global tabs, for a target). `reported` holds
// the ids the present connection has reported in this mode's window before (the source's rule).
// Nothing when the report is no array of objects.
std::optional<QList<BrowserTab>> merge(const QJsonValue &rows, const QList<BrowserTab> &known, qsizetype ownCount,
    Side side, const QSet<QString> &reported, const QDateTime &now);

} // namespace Quorvel::SwitchPlan
