/*
 * Reads the open windows of a browser in two ways, through scripting backends or through the
 * connected extension. Each way has a cheap check that gives the user a reason when capture is
 * impossible, and the capture itself tests the browser again and throws. The extension's capture
 * first waits for its turn among the store's browser requests, then sends one request and turns
 * the JSON reply into snapshots. That conversion is static and takes the time as an argument, so
 * it depends on no connection.
 */
#include "onboarding/OnboardingWindowCapture.h"

#include "connectors/BrowserAdapterError.h"
#include "connectors/ChromeAutomationBackend.h"
#include "connectors/ChromeAutomationError.h"
#include "connectors/NativeBridgeError.h"
#include "connectors/NativeMessagingBridge.h"
#include "connectors/NativeProtocol.h"
#include "connectors/SafariAutomationBackend.h"
#include "core/connections/BrowserConnections.h"
#include "core/connections/BrowserRequests.h"
#include "core/switching/SwitchPlan.h"
#include "platform/Clock.h"
#include "platform/ProcessTable.h"
#include "platform/ScriptRunner.h"

#include <QJsonArray>

namespace Quorvel {

// A null argument selects the system's service. The pointers are not owned, so services passed in
// must outlive the capture.
ScriptedWindowCapture::ScriptedWindowCapture(ScriptRunner *runner, const ProcessTable *processes)
    : m_runner(runner ? runner : &ScriptRunner::system())
    , m_processes(processes ? processes : &ProcessTable::system())
{
}

std::optional<QString> ScriptedWindowCapture::unavailableReason(BrowserKind browser) const
{
    if (browser == BrowserKind::firefox)
        return BrowserAdapterError::connectorUnavailable().description();
    if (!m_runner->isAvailable())
        return LinuxScriptRunner::unavailableMessage();
    return std::nullopt;
}

// Nothing is awaited here, so the scripts run to their end before control returns. An exception
// reaches the caller where it awaits the task.
QCoro::Task<QList<ChromeWindowSnapshot>> ScriptedWindowCapture::captureAllWindows(BrowserKind browser)
{
    // Firefox is refused before any script runs; it has no scripting dictionary.
    if (browser == BrowserKind::firefox)
        throw BrowserAdapterError::connectorUnavailable();
    if (browser == BrowserKind::safari)
        co_return SafariAutomationBackend(m_runner, m_processes).captureAllWindows();
    co_return ChromeAutomationBackend(browser, m_runner, m_processes).captureAllWindows();
}

namespace {

// A connected extension is not enough: it may be running in another browser than the one asked
// about.
bool extensionServes(const NativeMessagingBridge &bridge, BrowserKind browser)
{
    return bridge.isExtensionConnected()
        && BrowserConnections::extensionMatches(browser, BrowserConnections::viewOf(bridge));
}

} // namespace

ConnectorWindowCapture::ConnectorWindowCapture(
    NativeMessagingBridge &bridge, BrowserRequests &requests, const Clock &clock)
    : m_bridge(bridge)
    , m_requests(requests)
    , m_clock(clock)
{
    // The runtime opens the bridge once onboarding is done; the window path needs the extension
    // before that.
    m_bridge.start();
}

std::optional<QString> ConnectorWindowCapture::unavailableReason(BrowserKind browser) const
{
    if (extensionServes(m_bridge, browser))
        return std::nullopt;
    return connectorNeeded(browser);
}

QString ConnectorWindowCapture::connectorNeeded(BrowserKind browser)
{
    return QStringLiteral("Станет доступно, когда в %1 подключится расширение Quorvel.").arg(displayName(browser));
}

QCoro::Task<QList<ChromeWindowSnapshot>> ConnectorWindowCapture::captureAllWindows(BrowserKind browser)
{
    // After the first wait only the store's parts are used: the capture may be gone by then.
    const NativeMessagingBridge &bridge = m_bridge;
    BrowserRequests &requests = m_requests;
    const Clock &clock = m_clock;
    // Refuses before queueing, so a caller without an extension does not wait behind a running
    // switch.
    if (!extensionServes(bridge, browser))
        throw BrowserAdapterError::connectorUnavailable();
    co_await requests.waitForTurn();
    // The extension may have left while a switch held the browser.
    if (!extensionServes(bridge, browser))
        throw BrowserAdapterError::connectorUnavailable();
    const QJsonObject reply
        = co_await requests.request(QString::fromLatin1(NativeProtocol::Method::snapshot), requestParameters());
    // The clock is read once the reply is here, and that one moment serves every window in it.
    co_return windowsFromReply(reply, clock.now());
}

QJsonObject ConnectorWindowCapture::requestParameters()
{
    return QJsonObject { { QStringLiteral("allWindows"), true } };
}

// All or nothing: one malformed window throws, and the windows already converted are dropped.
QList<ChromeWindowSnapshot> ConnectorWindowCapture::windowsFromReply(const QJsonObject &reply, const QDateTime &now)
{
    const QJsonValue windows = reply.value(QLatin1StringView("windows"));
    if (!windows.isArray())
        throw NativeBridgeError::invalidResponse();
    QList<ChromeWindowSnapshot> snapshots;
    for (const QJsonValue &value : windows.toArray()) {
        const QJsonObject window = value.toObject();
        const QJsonValue id = window.value(QLatin1StringView("windowID"));
        // toObject() turns a non-object into an empty object, so the row itself is checked as well
        // as its identifier.
        if (!value.isObject() || !id.isString() || id.toString().isEmpty())
            throw NativeBridgeError::invalidResponse();
        // The tabs as any report of a window becomes tabs: new ones, none stored to lend from.
        const std::optional<QList<BrowserTab>> tabs
            = SwitchPlan::merge(window.value(QLatin1StringView("tabs")), {}, 0, SwitchPlan::Side::target, {}, now);
        if (!tabs)
            throw NativeBridgeError::invalidResponse();
        ChromeWindowSnapshot snapshot;
        snapshot.windowID = id.toString();
        snapshot.tabs = *tabs;
        // The report's active row is the one used now.
        for (qsizetype index = 0; index < tabs->size(); ++index) {
            // The comparison works because merge received the same "now". Rows count from 0 and
            // the active index from 1: a match at row 2 stores 3. Without a match the snapshot
            // keeps its default.
            if (tabs->at(index).lastActiveAt == now) {
                snapshot.activeTabIndex = index + 1;
                break;
            }
        }
        snapshots.append(snapshot);
    }
    // An empty list is a well-formed reply, so it is reported as having no window and not as an
    // invalid response.
    if (snapshots.isEmpty())
        throw ChromeAutomationError::noWindow();
    return snapshots;
}

} // namespace Quorvel
