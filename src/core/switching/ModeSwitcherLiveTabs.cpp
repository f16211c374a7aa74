// Closing and fronting a tab that is open in the browser now.

#include "ModeSwitcher.h"

#include "core/StoreContext.h"
#include "core/StoreErrors.h"

#include "connectors/BrowserAdapterError.h"
#include "connectors/ChromeAutomationBackend.h"
#include "connectors/NativeMessagingBridge.h"
#include "connectors/SafariAutomationBackend.h"
#include "platform/Clock.h"

#include <algorithm>

namespace Quorvel {

namespace {

const QString closeMethod = QStringLiteral("browser.closeTab");
const QString activateMethod = QStringLiteral("browser.activateTab");

QJsonObject tabParameters(const BrowserTab &tab)
{
    return QJsonObject { { QStringLiteral("nativeID"), tab.browserNativeID.value_or(QString()) } };
}

// Runs the scripting backend of the selected browser on a tab. Throws its error.
void throughScripting(
    BrowserKind browser, ScriptRunner *runner, ProcessLauncher *launcher, const BrowserTab &tab, bool close)
{
    switch (browser) {
    case BrowserKind::firefox:
        throw BrowserAdapterError::connectorUnavailable();
    case BrowserKind::safari: {
        const SafariAutomationBackend safari(runner);
        close ? safari.close(tab) : safari.activate(tab);
        return;
    }
    default: {
        const ChromeAutomationBackend chromium(browser, runner, nullptr, launcher);
        close ? chromium.close(tab) : chromium.activate(tab);
    }
    }
}

} // namespace

bool ModeSwitcher::isReportedBrowserTab(const BrowserTab &tab) const
{
    if (!tab.browserNativeID)
        return false;
    // The id must have come to this tab's own mode: another mode's window may have reported the
    // same number for another page of this run.
    for (const WorkMode &mode : library().modes) {
        const bool holds = std::any_of(mode.tabs.cbegin(), mode.tabs.cend(),
            [&](const BrowserTab &held) { return held.id == tab.id && held.browserNativeID == tab.browserNativeID; });
        if (holds && m_reportedTabIDs.value(mode.id).contains(*tab.browserNativeID))
            return true;
    }
    return false;
}

bool ModeSwitcher::liveTabGoesThroughExtension(const BrowserTab &tab) const
{
    return m_store.extensionServesSelectedBrowser() && tab.browserNativeID.has_value();
}

OwnedTask<ModeSwitcher::LiveTabOutcome> ModeSwitcher::actOnLiveTab(BrowserTab tab, bool close)
{
    using Status = LiveTabOutcome::Status;
    std::optional<QString> failure;
    // After a switch or a recovery the tab may carry another browser id: it is read again.
    co_await m_requests.waitForTurn();
    for (const WorkMode &mode : library().modes) {
        const auto held = std::find_if(
            mode.tabs.cbegin(), mode.tabs.cend(), [&](const BrowserTab &candidate) { return candidate.id == tab.id; });
        if (held != mode.tabs.cend()) {
            tab = *held;
            break;
        }
    }
    // An id this connection never reported is taken for none: the browser may have given it to
    // another page since.
    if (liveTabGoesThroughExtension(tab) && !isReportedBrowserTab(tab))
        tab.browserNativeID.reset();
    if (liveTabGoesThroughExtension(tab)) {
        try {
            co_await m_requests.request(close ? closeMethod : activateMethod, tabParameters(tab));
        } catch (...) {
            failure = describe(std::current_exception());
        }
    } else {
        try {
            throughScripting(library().selectedBrowser, m_scriptRunner, m_launcher, tab, close);
        } catch (...) {
            failure = describe(std::current_exception());
        }
    }
    if (failure)
        co_return LiveTabOutcome { Status::failed, *failure };
    co_return LiveTabOutcome { Status::done, {} };
}

OwnedTask<> ModeSwitcher::closeLiveTab(BrowserTab tab)
{
    if (tab.isProtected() || tab.role == TabRole::global) {
        m_store.showToast(QStringLiteral("Защищённые и глобальные вкладки нельзя закрывать"));
        co_return;
    }
    m_store.clearError(StoreErrorKind::liveTab);
    // The close is recorded in the mode that was active when it was asked for, even if a switch
    // happens while the browser answers.
    const QUuid modeID = library().activeModeID;
    const LiveTabOutcome outcome = co_await actOnLiveTab(tab, true);
    switch (outcome.status) {
    case LiveTabOutcome::Status::failed:
        m_store.showError(outcome.failure, StoreErrorKind::liveTab);
        co_return;
    case LiveTabOutcome::Status::done:
        completeLiveTabClose(tab, modeID);
        co_return;
    }
}

void ModeSwitcher::completeLiveTabClose(const BrowserTab &tab, const QUuid &modeID)
{
    m_store.takeUndoPoint();
    if (!findMode(modeID))
        return;
    const QDateTime now = m_clock.now();
    m_store.changeLibrary([&](PersistedState &library) {
        WorkMode *mode = findMode(library, modeID);
        Snapshot snapshot;
        snapshot.id = QUuid::createUuid();
        snapshot.modeID = mode->id;
        snapshot.tabs = mode->tabs;
        snapshot.activeTabID = tab.id;
        snapshot.createdAt = now;
        mode->tabs.removeIf([&](const BrowserTab &held) { return held.id == tab.id; });
        library.snapshots.prepend(snapshot);

        HistoryEvent event;
        event.id = QUuid::createUuid();
        event.kind = HistoryEventKind::closedTabs;
        event.title = QStringLiteral("Вкладка %1 закрыта").arg(displayName(library.selectedBrowser));
        event.detail = tab.title;
        event.createdAt = now;
        event.snapshotID = snapshot.id;
        library.history.prepend(event);
    });
    m_store.showToast(QStringLiteral("Вкладка закрыта · снимок доступен в истории"));
    m_store.saveLibrary();
}

OwnedTask<> ModeSwitcher::activateLiveTab(BrowserTab tab)
{
    m_store.clearError(StoreErrorKind::liveTab);
    const LiveTabOutcome outcome = co_await actOnLiveTab(tab, false);
    if (outcome.status == LiveTabOutcome::Status::failed)
        m_store.showError(outcome.failure, StoreErrorKind::liveTab);
}

} // namespace Quorvel
