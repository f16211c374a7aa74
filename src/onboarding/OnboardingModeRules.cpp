// The rule-like steps of the configuration builder that both of its paths share: classification
// of captured tabs, the clean-up of a mode's tabs, session goals, the assembly of a mode and the
// automation rules, and the whole window path.

#include "onboarding/OnboardingCatalog.h"
#include "onboarding/OnboardingConfigurationBuilder.h"

#include "model/ModeShortcut.h"
#include "platform/Clock.h"

#include <QSet>

namespace Quorvel {

using namespace Qt::StringLiterals;

namespace {

// One bucket with the lowercase fragments that select it. Fragments are matched as plain
// substrings, so "maps" also hits a title such as "Roadmaps".
struct KeywordRow {
    OnboardingServiceBucket bucket;
    std::initializer_list<QStringView> keywords;
};

// Tested top to bottom; the first row with a keyword in the text decides. "calendar." (a host)
// is communication, the bare word "calendar" planning.
const KeywordRow classificationRows[] = {
    { OnboardingServiceBucket::communication, { u"mail.", u"calendar.", u"slack", u"teams", u"discord" } },
    { OnboardingServiceBucket::analytics, { u"analytics", u"amplitude", u"sentry", u"datadog", u"looker", u"stripe" } },
    { OnboardingServiceBucket::reference,
        { u"docs.", u"developer.", u"stackoverflow", u"scholar", u"wikipedia", u"mobbin", u"behance" } },
    { OnboardingServiceBucket::planning, { u"linear", u"jira", u"notion", u"miro", u"calendar" } },
    { OnboardingServiceBucket::personal, { u"youtube", u"netflix", u"reddit", u"music", u"maps" } },
};

} // namespace

const QStringList &OnboardingConfigurationBuilder::distractionDomains()
{
    static const QStringList domains { u"youtube.com"_s, u"reddit.com"_s, u"x.com"_s };
    return domains;
}

// Runs through the rows over the domain and the title together, so row order settles a conflict: a
// tab on "docs.stripe.com" matches "stripe" in the analytics row before "docs." in the reference
// row is tried, and becomes analytics. A tab without a hit is primary.
OnboardingServiceBucket OnboardingConfigurationBuilder::classify(const BrowserTab &tab)
{
    // The space keeps a keyword from matching across the end of the domain and the start of the
    // title. Lower-casing is needed because the keywords are lowercase and contains() is
    // case-sensitive.
    const QString text = (tab.domain + u' ' + tab.title).toLower();
    for (const KeywordRow &row : classificationRows) {
        for (const QStringView keyword : row.keywords) {
            if (text.contains(keyword))
                return row.bucket;
        }
    }
    return OnboardingServiceBucket::primary;
}

// Keeps the first tab of each address, in order, and sees to it that a non-empty result has a core
// or global tab. Addresses are compared exactly, so two that differ by a trailing slash both stay.
QList<BrowserTab> OnboardingConfigurationBuilder::normalized(const QList<BrowserTab> &tabs)
{
    QList<BrowserTab> result;
    QSet<QString> seen;
    bool anchored = false;
    for (const BrowserTab &tab : tabs) {
        if (seen.contains(tab.url))
            continue;
        seen.insert(tab.url);
        // Kept tabs alone count here. If a core tab is dropped as a duplicate of an earlier tab
        // with another role, the flag stays down and the first kept tab is promoted below.
        anchored = anchored || tab.role == TabRole::core || tab.role == TabRole::global;
        result.append(tab);
    }
    if (!result.isEmpty() && !anchored) {
        result.first().role = TabRole::core;
        result.first().isPinned = true;
    }
    return result;
}

// The user's own specialisation name wins over the catalog's title. An identifier the catalog does
// not list falls through to the general text, as does having neither.
QString OnboardingConfigurationBuilder::sessionGoal(
    ProfessionalRole, const std::optional<QString> &specializationID, const QString &customSpecializationName)
{
    const QString custom = customSpecializationName.trimmed();
    if (!custom.isEmpty())
        return u"Продолжить: "_s + custom;
    if (specializationID) {
        for (const RoleSpecialization &specialization : OnboardingCatalog::specializations()) {
            if (specialization.id == *specializationID)
                return u"Продолжить: "_s + specialization.title;
        }
    }
    return u"Продолжить с места остановки"_s;
}

// Both paths give their modes the same policies here. The identifier is new on every call, so
// assignments and rules must be made from the modes of the same build.
WorkMode OnboardingConfigurationBuilder::assembleMode(qsizetype position, const QString &name, const QString &symbol,
    const QList<BrowserTab> &tabs, bool exemptFromConfirmations, const OnboardingBuildRequest &request) const
{
    WorkMode mode;
    mode.id = QUuid::createUuid();
    mode.name = name.trimmed();
    mode.symbol = symbol;
    // The position counts from 0 and the shortcut labels from 1, so the first mode gets the label
    // for 1.
    mode.shortcut = modeShortcutLabel(position + 1);
    mode.strategy = request.strategy;
    mode.sessionGoal = sessionGoal(request.role, request.specializationID, request.customSpecializationName);
    mode.tabs = normalized(tabs);
    // An exempt mode, or a request without confirmations, leaves the confirm list as the policy's
    // default has it.
    if (request.confirmDistractions && !exemptFromConfirmations)
        mode.focusPolicy.confirmDomains = distractionDomains();
    mode.focusPolicy.disableAutoplay = request.goals.contains(OnboardingGoal::focus);
    mode.memoryPolicy.sleepAfterMinutes = request.sleepAfterMinutes;
    mode.memoryPolicy.archiveOnExit = request.goals.contains(OnboardingGoal::cleanExit);
    mode.memoryPolicy.keepCoreActive = true;
    mode.updatedAt = m_clock->now();
    return mode;
}

// Domain rules come first, in the order of modes and their tabs, followed by at most one time
// rule. The two parts are independent: without the routing goal the time rule can still be made.
QList<AutomationRule> OnboardingConfigurationBuilder::makeAutomations(
    const QList<WorkMode> &modes, const OnboardingBuildRequest &request) const
{
    QList<AutomationRule> rules;
    if (request.goals.contains(OnboardingGoal::routing)) {
        // A domain found in several modes routes to the first of them, once.
        QSet<QString> claimed;
        for (const WorkMode &mode : modes) {
            for (const BrowserTab &tab : mode.tabs) {
                // Lower-cased before the check, so "GitHub.com" and "github.com" claim one rule
                // between them.
                const QString domain = tab.domain.toLower();
                if (domain.isEmpty() || claimed.contains(domain))
                    continue;
                claimed.insert(domain);
                AutomationRule rule;
                rule.id = QUuid::createUuid();
                rule.title = u"Открывать "_s + domain + u" в «"_s + mode.name + u"»"_s;
                rule.detail = u"Автоматическая маршрутизация по домену"_s;
                rule.trigger = AutomationTrigger::domain;
                rule.enabled = true;
                rule.requiresApproval = request.requiresAutomationApproval;
                rule.targetModeID = mode.id;
                rule.domain = domain;
                rules.append(rule);
            }
        }
    }

    if (request.workdayStartHour >= 1) {
        for (const WorkMode &mode : modes) {
            // The start-of-day proposal goes to the first mode that is neither archived nor named
            // exactly "Личное". When all modes are passed over, no time rule is made.
            if (mode.isArchived || mode.name == u"Личное"_s)
                continue;
            AutomationRule rule;
            rule.id = QUuid::createUuid();
            rule.title = u"Предлагать «"_s + mode.name + u"» в начале дня"_s;
            // The hour is padded to two digits: 9 becomes "09:00".
            rule.detail = u"По будням в "_s + u"%1:00"_s.arg(request.workdayStartHour, 2, 10, QChar(u'0'));
            rule.trigger = AutomationTrigger::time;
            rule.enabled = true;
            // A change of mode the user did not ask for at the start of the day is always proposed
            // first, whatever the preference says.
            rule.requiresApproval = true;
            rule.targetModeID = mode.id;
            rule.hour = request.workdayStartHour;
            rule.minute = 0;
            rules.append(rule);
            break;
        }
    }
    return rules;
}

// Positions count the modes made so far and not the windows, so skipped windows leave no gap: with
// the first and third of three selected, the modes get positions 0 and 1.
OnboardingBuildResult OnboardingConfigurationBuilder::buildFromWindows(const OnboardingBuildRequest &request) const
{
    OnboardingBuildResult result;
    for (const OnboardingWindowDraft &window : request.windows) {
        if (!window.isSelected)
            continue;
        // Every captured tab stays, whatever its scheme: the user chose this window as it is.
        const WorkMode mode
            = assembleMode(result.modes.size(), window.modeName, window.symbol, window.snapshot.tabs, false, request);
        result.assignments.insert(mode.id, window.snapshot.windowID);
        result.modes.append(mode);
    }
    // Rules are made after the loop because they choose among all modes and store their
    // identifiers.
    result.automations = makeAutomations(result.modes, request);
    return result;
}

} // namespace Quorvel
