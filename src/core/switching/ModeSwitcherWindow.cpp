// The switch without the extension (the window switcher opens the target's pages) and the capture
// of the browser's front window into the active mode.

#include "ModeSwitcher.h"

#include "SwitchPlan.h"

#include "core/ExtensionRequests.h"
#include "core/StoreContext.h"
#include "core/StoreErrors.h"

#include "connectors/BrowserAdapterError.h"
#include "connectors/BrowserWindowClass.h"
#include "connectors/BrowserWindowOpening.h"
#include "connectors/BrowserWindowSwitchError.h"
#include "connectors/BrowserWindowSwitcher.h"
#include "connectors/ChromeAutomationBackend.h"
#include "connectors/ChromeAutomationError.h"
#include "connectors/NativeBridgeError.h"
#include "connectors/NativeMessagingBridge.h"
#include "connectors/SafariAutomationBackend.h"
#include "model/ModelCodec.h"
#include "model/RussianText.h"
#include "platform/Clock.h"
#include "platform/Preferences.h"
#include "platform/SignalWait.h"
#include "platform/WindowSystem.h"

#include <QPointer>

#include <algorithm>

namespace Quorvel {

namespace {

// The window the browser's scripting reports for a remembered window of the mode left, or
// nothing: Firefox has no scripting, and a capture that fails must not stop the switch.
std::optional<ChromeWindowSnapshot> captureRemembered(
    BrowserKind browser, const QString &windowID, const QList<BrowserTab> &known, ScriptRunner *runner)
{
    try {
        if (browser == BrowserKind::safari)
            return SafariAutomationBackend(runner).captureWindow(windowID, known);
        if (browser != BrowserKind::firefox)
            return ChromeAutomationBackend(browser, runner).captureWindow(windowID, known);
    } catch (...) {
    }
    return std::nullopt;
}

} // namespace

bool ModeSwitcher::keepsWindowOpenedEarlier(const WorkMode &mode, BrowserKind browser)
{
    if (!m_windowsOpenedThisRun.contains(BrowserWindowSwitcher::rememberedWindowKey(browser, mode.id)))
        return false;
    if (m_windowSystem.listsWindows()) {
        // Where the browser's windows can be seen, the application brings one forward; once the
        // user has closed them all, the mode's window is opened again.
        const QList<ClientWindow> windows = m_windowSystem.managedWindows();
        return std::any_of(windows.cbegin(), windows.cend(),
            [&](const ClientWindow &window) { return browserKindOfWindow(window.windowClass) == browser; });
    }
    m_store.showToast(QStringLiteral("Окно режима «%1» уже открыто в %2. Без расширения Quorvel не может "
                                     "вывести его вперёд в этом сеансе: перейдите к нему сами или подключите "
                                     "расширение.")
                          .arg(mode.name, displayName(browser)));
    return true;
}

// A started browser has shown nothing yet: the library changes only once a window of it appears
// (or its extension connects), and a browser that ends first or shows nothing leaves the library
// and the active mode as they were.
OwnedTask<> ModeSwitcher::runSwitchWithoutExtension(
    WorkMode target, WorkMode source, BrowserKind browser, std::optional<quint64> undoing)
{
    if (target.id == source.id && !undoing && keepsWindowOpenedEarlier(target, browser)) {
        setSwitching(false);
        co_return;
    }
    const std::optional<QString> windowID
        = m_preferences.textValue(BrowserWindowSwitcher::rememberedWindowKey(browser, source.id));
    const std::optional<ChromeWindowSnapshot> capture
        = windowID ? captureRemembered(browser, *windowID, source.tabs, m_scriptRunner) : std::nullopt;
    QString failure;
    try {
        std::unique_ptr<BrowserWindowOpening> started
            = BrowserWindowSwitcher(m_preferences, m_scriptRunner, m_launcher, &m_windowSystem, &m_clock)
                  .activate(target, source, browser,
                      capture ? BrowserWindowSwitcher::SourceWindow::captured
                              : BrowserWindowSwitcher::SourceWindow::notCaptured);
        if (started) {
            // Owned by the switcher, so that the wait ends with it.
            QPointer<BrowserWindowOpening> opening = started.release();
            opening->setParent(this);
            const auto confirmIfConnected = [this, opening] {
                if (opening && m_store.extensionServesSelectedBrowser())
                    opening->confirm();
            };
            connect(&m_bridge, &NativeMessagingBridge::extensionConnectedChanged, opening, confirmIfConnected);
            connect(&m_bridge, &NativeMessagingBridge::browserKindChanged, opening, confirmIfConnected);
            if (!opening->isDecided())
                co_await SignalWait(opening.data(), &BrowserWindowOpening::decided);
            if (!opening)
                co_return;
            const std::optional<BrowserWindowSwitchError> error = opening->failure();
            delete opening.data();
            if (error)
                throw *error;
            m_windowsOpenedThisRun.insert(BrowserWindowSwitcher::rememberedWindowKey(browser, target.id));
            if (!findMode(target.id) || !findMode(source.id))
                throw ModeSwitchError(ModeSwitchError::Kind::modeDeleted);
        }
    } catch (...) {
        failure = describe(std::current_exception());
    }
    if (!failure.isEmpty()) {
        setSwitching(false);
        if (undoing)
            switchBackInLibrary(target.id, *undoing, failure, true);
        else
            reportSwitchFailure(failure, false);
        co_return;
    }
    if (capture)
        replaceTabs(source.id, capture->tabs);
    if (target.id != source.id) {
        // Going back takes no undo point: a second undo goes further back.
        if (!undoing)
            m_store.takeSwitchUndoPoint(source.id);
        // The target as it is now: it may have been edited while the browser started.
        performModeSwitch(*findMode(target.id));
        m_store.saveLibrary();
    }
    if (undoing)
        m_store.finishSwitchBack(*undoing);
    setSwitching(false);
}

OwnedTask<> ModeSwitcher::captureCurrentBrowserWindow()
{
    m_store.clearError(StoreErrorKind::capture);
    const QUuid modeID = library().activeModeID;
    if (m_store.extensionServesSelectedBrowser()) {
        std::optional<QJsonObject> reply;
        QString failure;
        try {
            reply = co_await m_requests.request(
                ExtensionRequests::adoptFocusedWindow, ExtensionRequests::modeParameters(modeID));
        } catch (...) {
            failure = describe(std::current_exception());
        }
        // The window goes into the mode it was asked for, whichever is active by now.
        const WorkMode *mode = findMode(modeID);
        std::optional<QList<BrowserTab>> merged;
        if (reply && mode) {
            merged = SwitchPlan::merge(reply->value(QLatin1StringView("tabs")), mode->tabs, mode->tabs.size(),
                SwitchPlan::Side::source, m_reportedTabIDs.value(modeID), m_clock.now());
            if (!merged)
                failure = NativeBridgeError::invalidResponse().description();
        }
        if (!failure.isEmpty()) {
            m_store.showError(failure, StoreErrorKind::capture);
            co_return;
        }
        if (!merged)
            co_return;
        m_store.takeUndoPoint();
        replaceTabs(modeID, *merged);
        m_reportedTabIDs[modeID] += SwitchPlan::nativeIDs(reply->value(QLatin1StringView("tabs")));
        recordBrowserCapture(modeID);
        co_return;
    }

    const BrowserKind browser = library().selectedBrowser;
    const QList<BrowserTab> known = m_store.activeMode().tabs;
    ChromeWindowSnapshot snapshot;
    try {
        switch (browser) {
        case BrowserKind::firefox:
            throw BrowserAdapterError::connectorUnavailable();
        case BrowserKind::safari: {
            const SafariAutomationBackend safari(m_scriptRunner);
            if (!safari.isRunning())
                throw ChromeAutomationError::notRunning();
            snapshot = safari.captureFrontWindow(known);
            break;
        }
        default:
            snapshot = ChromeAutomationBackend(browser, m_scriptRunner).captureFrontWindow(known);
        }
    } catch (...) {
        m_store.showError(describe(std::current_exception()), StoreErrorKind::capture);
        co_return;
    }
    m_store.takeUndoPoint();
    if (!findMode(modeID))
        co_return;
    replaceTabs(modeID, snapshot.tabs);
    m_preferences.setText(BrowserWindowSwitcher::rememberedWindowKey(browser, modeID), snapshot.windowID);
    recordBrowserCapture(modeID);
}

void ModeSwitcher::recordBrowserCapture(const QUuid &modeID)
{
    const QString name = displayName(library().selectedBrowser);
    const WorkMode *found = findMode(modeID);
    if (!found)
        return;
    const WorkMode &mode = *found;
    const qsizetype count = mode.tabs.size();
    HistoryEvent event;
    event.id = QUuid::createUuid();
    event.kind = HistoryEventKind::snapshot;
    event.title = QStringLiteral("Окно %1 сохранено").arg(name);
    event.detail = RussianText::tabs(count) + QStringLiteral(" сохранено в «") + mode.name + QStringLiteral("»");
    event.createdAt = m_clock.now();
    m_store.changeLibrary([&](PersistedState &library) { library.history.prepend(event); });
    m_store.showToast(QStringLiteral("Сохранено: ") + RussianText::tabs(count) + QStringLiteral(" · ") + name);
    m_store.saveLibrary();
}

} // namespace Quorvel
