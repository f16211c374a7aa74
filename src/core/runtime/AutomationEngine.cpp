// The automation engine: a pass every 15 seconds turns the library's rules into switches and
// sleeping tabs, or into a proposal the user approves.

#include "AutomationEngine.h"

#include "MemoryPolicyEnforcer.h"
#include "ModeUsage.h"

#include "connectors/NativeMessagingBridge.h"
#include "core/MinuteSeconds.h"
#include "core/StoreContext.h"
#include "core/connections/BrowserRequests.h"
#include "core/switching/SwitchPlan.h"
#include "model/Rfc3986.h"
#include "model/RussianText.h"
#include "platform/Clock.h"
#include "platform/Preferences.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QScopeGuard>
#include <QUrl>

#include <algorithm>

namespace Quorvel {

namespace {

const QString snapshotMethod = QStringLiteral("browser.snapshot");
// In seconds, 20 hours: a rule that fired on Monday at 09:00 is held until Tuesday 05:00, so it
// fires once in its hour and is free again the next day.
constexpr qint64 timeRuleGuard = 72'000;
// Five minutes, in seconds; without it a page left open would fire its rule at each pass.
constexpr qint64 domainRuleGuard = 300;

// The host an address names, lower-cased, with every "www." taken out; empty without one.
QString candidateHost(const QUrl &url)
{
    QString host = url.host().toLower();
    host.remove(QStringLiteral("www."));
    return host;
}

bool hostIsOrIsUnder(const QString &host, const QString &domain)
{
    // The added dot keeps the match on label borders: "mail.example.com" is under "example.com",
    // "notexample.com" is not.
    return host == domain || host.endsWith(u'.' + domain);
}

std::optional<QUrl> parsedWebAddress(const QJsonValue &value)
{
    if (!value.isString())
        return std::nullopt;
    const QString text = value.toString();
    // A relative reference such as "docs/page" parses but has no scheme, so it is refused. The
    // scheme is not limited to http: "about:blank" passes with an empty host, which then matches
    // no domain rule.
    const auto parsed = Rfc3986::parseUriReference(text);
    if (!parsed || !parsed->scheme)
        return std::nullopt;
    return QUrl(text);
}

struct DomainCandidate {
    QUrl url;
    std::optional<QString> sourceHost;
};

// The active tabs of a browser report, each with the host of the tab that opened it.
QList<DomainCandidate> domainCandidates(const QJsonArray &tabs)
{
    // The openers are indexed in a pass of their own because a tab may be listed before the one
    // that opened it. When an id repeats, the first row keeps it.
    QHash<QString, QJsonObject> openers;
    for (const QJsonValue &value : tabs) {
        const QJsonObject tab = value.toObject();
        const QJsonValue id = tab.value(QLatin1StringView("nativeID"));
        if (id.isString() && !openers.contains(id.toString()))
            openers.insert(id.toString(), tab);
    }
    QList<DomainCandidate> candidates;
    for (const QJsonValue &value : tabs) {
        const QJsonObject tab = value.toObject();
        // Only a JSON true counts; a missing field or a number leaves the tab out.
        if (tab.value(QLatin1StringView("active")) != QJsonValue(true))
            continue;
        const std::optional<QUrl> url = parsedWebAddress(tab.value(QLatin1StringView("url")));
        if (!url)
            continue;
        DomainCandidate candidate { *url, std::nullopt };
        // A browser's tab ids are numbers in JSON: 17 is the key "17", never "17.0".
        const QJsonValue opener = tab.value(QLatin1StringView("openerTabId"));
        QString openerKey;
        if (opener.isString())
            openerKey = opener.toString();
        else if (opener.isDouble())
            openerKey = QString::number(qint64(opener.toDouble()));
        if (!openerKey.isNull() && openers.contains(openerKey)) {
            const std::optional<QUrl> openerURL
                = parsedWebAddress(openers.value(openerKey).value(QLatin1StringView("url")));
            // An opener without a host leaves sourceHost unset, and that fails a rule that names a
            // source domain.
            if (openerURL && !openerURL->host().isEmpty())
                candidate.sourceHost = candidateHost(*openerURL);
        }
        candidates.append(candidate);
    }
    return candidates;
}

// One tab has to meet all the conditions by itself: a domain match in one tab and a path match in
// another do not add up. An empty path fragment or source domain sets no condition. The domain is
// expected in lower case, as candidateHost yields it.
bool ruleMatches(const AutomationRule &rule, const QString &domain, const QList<DomainCandidate> &candidates)
{
    for (const DomainCandidate &candidate : candidates) {
        if (!hostIsOrIsUnder(candidateHost(candidate.url), domain))
            continue;
        if (rule.urlPathContains && !rule.urlPathContains->isEmpty()
            && !candidate.url.path().contains(*rule.urlPathContains, Qt::CaseInsensitive))
            continue;
        if (rule.sourceDomain) {
            const QString source = rule.sourceDomain->toLower();
            if (!source.isEmpty() && (!candidate.sourceHost || !hostIsOrIsUnder(*candidate.sourceHost, source)))
                continue;
        }
        return true;
    }
    return false;
}

} // namespace

// The services are kept by reference and must outlive the engine. The callbacks in actions and
// idleSeconds are called without a check for emptiness, so each must be set.
AutomationEngine::AutomationEngine(StoreContext &store, NativeMessagingBridge &bridge, BrowserRequests &requests,
    Preferences &preferences, Clock &clock, MemoryPolicyEnforcer &memoryPolicy, ModeUsage &usage, Actions actions,
    std::function<qint64()> idleSeconds, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_bridge(bridge)
    , m_requests(requests)
    , m_preferences(preferences)
    , m_clock(clock)
    , m_memoryPolicy(memoryPolicy)
    , m_usage(usage)
    , m_actions(std::move(actions))
    , m_idleSeconds(std::move(idleSeconds))
{
}

AutomationEngine::~AutomationEngine() = default;

void AutomationEngine::start()
{
    scheduleTick();
}

void AutomationEngine::scheduleTick()
{
    // The first pass comes one interval after start(), not at once. The next tick is armed before
    // the pass begins, so a pass that waits long does not stop the ticking.
    m_timer = m_clock.singleShot(interval, [this] {
        scheduleTick();
        // A pass still waiting for the browser covers this tick: passes never pile up.
        if (!m_passRunning)
            evaluate();
    });
}

bool AutomationEngine::fired(const AutomationRule &rule, qint64 withinSeconds, const QDateTime &now) const
{
    // With a guard of 300, a rule fired at 09:00:00 is held at 09:04:45 (285 seconds) and free at
    // 09:05:00. The times live in memory only, so a restart forgets them.
    const auto last = m_lastFired.constFind(rule.id);
    return last != m_lastFired.cend() && last->secsTo(now) < withinSeconds;
}

OwnedTask<> AutomationEngine::evaluate()
{
    // Before onboarding is done or while management is paused, the whole pass is skipped, memory
    // policy and usage included.
    if (m_preferences.value(PreferenceKeys::onboardingVersion) < 2
        || m_preferences.value(PreferenceKeys::managementPaused))
        co_return;
    // Set only past the early exit above; from here on the guard below clears it at each
    // co_return.
    m_passRunning = true;
    // Also runs when the frame goes because the engine was destroyed during a wait: there is no
    // engine to reset then.
    QPointer<AutomationEngine> self(this);
    const auto finished = qScopeGuard([self] {
        if (self)
            self->m_passRunning = false;
    });

    co_await m_memoryPolicy.enforce();
    m_usage.track(m_clock.now());
    m_usage.evaluateContextReminder();

    // Copied, because toggle, add and remove can change the library's list during the waits below.
    QList<AutomationRule> rules;
    for (const AutomationRule &rule : m_store.library().automations) {
        if (rule.enabled)
            rules.append(rule);
    }
    const QDateTime now = m_clock.now();
    const QDateTime local = now.toLocalTime();
    const QUuid active = m_store.library().activeModeID;

    // A time rule is due from its minute to the end of that hour, in local time: one set for 09:30
    // matches from 09:30 to 09:59. Starting the application at 09:45 still fires it; at 10:05 it
    // waits for the next working day.
    for (const AutomationRule &rule : rules) {
        if (rule.trigger != AutomationTrigger::time || !rule.hour || !rule.minute)
            continue;
        // Monday to Friday only (1 is Monday, 7 Sunday).
        if (local.date().dayOfWeek() >= 6 || local.time().hour() != *rule.hour || local.time().minute() < *rule.minute)
            continue;
        // Proposing the mode the user is in would only interrupt them.
        if (rule.targetModeID == active || fired(rule, timeRuleGuard, now))
            continue;
        proposeOrExecute(rule);
    }

    for (const AutomationRule &rule : rules) {
        if (rule.trigger != AutomationTrigger::idle || !rule.idleMinutes || *rule.idleMinutes < 1)
            continue;
        // The same span serves as threshold and as guard: a rule of 10 minutes fires after 10 idle
        // minutes and, if the user stays away, not again until another 10 have passed. Values
        // below 1 are skipped above, since a zero threshold would be met at every pass.
        const qint64 threshold = secondsOfMinutes(*rule.idleMinutes);
        if (fired(rule, threshold, now))
            continue;
        if (m_idleSeconds() >= threshold)
            proposeOrExecute(rule);
    }

    QList<AutomationRule> domainRules;
    for (const AutomationRule &rule : rules) {
        // A domain that is empty once trimmed (the rule editor's untouched default) names nothing.
        if (rule.trigger == AutomationTrigger::domain && rule.domain && !rule.domain->trimmed().isEmpty())
            domainRules.append(rule);
    }
    // The browser's window, for the domain rules and for the titles of the pages the library knows
    // only by their addresses.
    if (domainRules.isEmpty() && !awaitsTitles())
        co_return;
    if (!m_bridge.isExtensionConnected())
        co_return;
    // A switch's window is not looked at before it is settled.
    co_await m_requests.waitForTurn();
    // Asked again because the extension may have disconnected during the wait.
    if (!m_bridge.isExtensionConnected())
        co_return;
    std::optional<QJsonObject> reply;
    // A request that throws leaves the reply empty, which ends this pass quietly; a later tick
    // asks anew.
    try {
        reply = co_await m_requests.request(snapshotMethod);
    } catch (...) {
    }
    if (!reply)
        co_return;
    const QJsonValue tabs = reply->value(QLatin1StringView("tabs"));
    if (!tabs.isArray())
        co_return;
    // One row that is not an object discards the whole reply, before titles or rules use any of
    // it.
    for (const QJsonValue &tab : tabs.toArray()) {
        if (!tab.isObject())
            co_return;
    }
    // Titles go first: a domain rule below may switch modes, while followTitles applies the rows
    // to whichever mode is active when it runs.
    followTitles(tabs);
    if (domainRules.isEmpty())
        co_return;
    const QList<DomainCandidate> candidates = domainCandidates(tabs.toArray());
    for (const AutomationRule &rule : domainRules) {
        if (candidates.isEmpty() || !ruleMatches(rule, rule.domain->toLower(), candidates))
            continue;
        // The active mode is read afresh, since the waits or an earlier rule in this loop may have
        // changed it.
        if (rule.targetModeID == m_store.library().activeModeID || fired(rule, domainRuleGuard, now))
            continue;
        proposeOrExecute(rule);
    }
}

bool AutomationEngine::awaitsTitles() const
{
    // The same conditions open followTitles, so no snapshot is requested just for titles that
    // would then be dropped.
    if (!m_store.extensionServesSelectedBrowser() || !m_store.libraryIsOpen())
        return false;
    const QList<BrowserTab> &tabs = m_store.activeMode().tabs;
    return std::any_of(tabs.cbegin(), tabs.cend(), [this](const BrowserTab &tab) {
        return SwitchPlan::isKnownByAddress(tab) && m_store.isReportedBrowserTab(tab);
    });
}

void AutomationEngine::followTitles(const QJsonValue &rows)
{
    // A page a switch opened asleep, or still loading when the switch reported it, is known by its
    // address until the browser shows it; its title follows once the browser tells it.
    if (!m_store.extensionServesSelectedBrowser() || !m_store.libraryIsOpen())
        return;
    const WorkMode &active = m_store.activeMode();
    const std::optional<QList<BrowserTab>> titled = SwitchPlan::followTitles(
        rows, active.tabs, [this](const BrowserTab &tab) { return m_store.isReportedBrowserTab(tab); });
    if (!titled)
        return;
    // Copied out, because the active mode may be part of the library that is about to change.
    const QUuid modeID = active.id;
    m_store.changeLibrary([&](PersistedState &library) {
        for (WorkMode &mode : library.modes) {
            if (mode.id == modeID)
                mode.tabs = *titled;
        }
    });
    // No undo point is taken here, unlike for the user's own edits of rules.
    m_store.saveLibraryUnattended();
}

void AutomationEngine::proposeOrExecute(const AutomationRule &rule)
{
    // Noted before the outcome is known, so a proposal the user dismisses also holds the rule
    // back: a domain rule stays quiet for its 300 seconds.
    m_lastFired.insert(rule.id, m_clock.now());
    // A preference that was not stored counts as on. A rule acts unasked only when the preference
    // is stored as off and the rule itself needs no approval.
    const bool confirm = m_preferences.stored(PreferenceKeys::confirmAutomaticSwitches).toOptional().value_or(true);
    if (!rule.requiresApproval && !confirm)
        execute(rule);
    else
        setPendingAutomation(rule);
}

void AutomationEngine::execute(const AutomationRule &rule)
{
    // Idle rules put tabs to sleep and ignore any target mode; time and domain rules switch.
    if (rule.trigger != AutomationTrigger::idle) {
        if (rule.targetModeID)
            m_actions.switchToMode(*rule.targetModeID);
        else
            m_store.showToast(QStringLiteral("Для автоматизации не выбран целевой режим"));
        return;
    }
    QList<QUuid> collected;
    // Only the requests that actually go out are counted; one that is refused says why itself.
    qint64 started = 0;
    for (const BrowserTab &tab : m_store.activeMode().tabs) {
        if (tab.role == TabRole::core || tab.role == TabRole::global || tab.isSleeping || !tab.browserNativeID)
            continue;
        // The list may be longer than the count: of five tabs with one protected, all five go to
        // sleepTabs but the message speaks of four. With the extension disconnected the count
        // stays 0 and no such message appears.
        collected.append(tab.id);
        if (m_bridge.isExtensionConnected() && !tab.isProtected() && m_store.isReportedBrowserTab(tab)
            && !tab.browserNativeID->isEmpty())
            ++started;
    }
    if (collected.isEmpty()) {
        m_store.showToast(QStringLiteral("Нет вкладок для усыпления"));
        return;
    }
    m_actions.sleepTabs(collected);
    if (started > 0)
        m_store.showToast(QStringLiteral("Автоматизация усыпляет ") + RussianText::tabs(started));
}

void AutomationEngine::setPendingAutomation(std::optional<AutomationRule> rule)
{
    // Only one proposal is held, so a later one replaces it. The signal is sent on clearing too.
    m_pendingAutomation = std::move(rule);
    emit pendingAutomationChanged();
}

void AutomationEngine::approvePending()
{
    if (!m_pendingAutomation)
        return;
    // Copied before the proposal is cleared, which would destroy the original. What runs is the
    // rule as it was when proposed, even if the library's copy was edited since.
    const AutomationRule rule = *m_pendingAutomation;
    setPendingAutomation(std::nullopt);
    execute(rule);
}

void AutomationEngine::dismissPending()
{
    // With nothing pending, no change is signalled.
    if (m_pendingAutomation)
        setPendingAutomation(std::nullopt);
}

void AutomationEngine::toggle(const QUuid &ruleID)
{
    const QList<AutomationRule> &rules = m_store.library().automations;
    const auto found
        = std::find_if(rules.cbegin(), rules.cend(), [&](const AutomationRule &rule) { return rule.id == ruleID; });
    if (found == rules.cend())
        return;
    // An index rather than the iterator, which need not survive the change to the library.
    const qsizetype at = found - rules.cbegin();
    // The undo point has to come before the change, so that it holds the rule's previous state. An
    // unknown id has returned by now and leaves no undo step.
    m_store.takeUndoPoint();
    m_store.changeLibrary(
        [at](PersistedState &library) { library.automations[at].enabled = !library.automations[at].enabled; });
    m_store.saveLibrary();
}

void AutomationEngine::remove(const QUuid &ruleID)
{
    const QList<AutomationRule> &rules = m_store.library().automations;
    if (std::none_of(rules.cbegin(), rules.cend(), [&](const AutomationRule &rule) { return rule.id == ruleID; }))
        return;
    // No question and no message: undo brings the rule back.
    m_store.takeUndoPoint();
    m_store.changeLibrary([&](PersistedState &library) {
        // Takes out each rule carrying the id, whereas toggle flips just the first.
        library.automations.removeIf([&](const AutomationRule &rule) { return rule.id == ruleID; });
    });
    m_store.saveLibrary();
}

void AutomationEngine::add(const AutomationRule &rule)
{
    m_store.takeUndoPoint();
    // Rules are evaluated in list order within their kind, so a new one comes after the existing
    // ones.
    m_store.changeLibrary([&rule](PersistedState &library) { library.automations.append(rule); });
    m_store.saveLibrary();
}

} // namespace Quorvel
