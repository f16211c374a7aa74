#pragma once

#include "connectors/ChromeWindowSnapshot.h"
#include "model/Enums.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace Quorvel {

class BrowserRequests;
class Clock;
class NativeMessagingBridge;
class ProcessTable;
class ScriptRunner;

// How the wizard reads the selected browser's open windows. It says beforehand, per browser,
// whether a capture can work at all and why not, so the wizard can offer the window path only where
// it leads somewhere.
class OnboardingWindowCapture {
public:
    virtual ~OnboardingWindowCapture() = default;

    // Nothing when windows of this browser can be captured; otherwise the reason, as the user
    // reads it.
    virtual std::optional<QString> unavailableReason(BrowserKind browser) const = 0;
    // Every open window in the browser's order. Throws ChromeAutomationError, BrowserAdapterError
    // or NativeBridgeError; never changes anything in the browser. Once it has started waiting it
    // no longer touches the capture, which may go away meanwhile.
    virtual QCoro::Task<QList<ChromeWindowSnapshot>> captureAllWindows(BrowserKind browser) = 0;
};

// Captures through the browsers' scripting backends. Firefox has none; a runner without a channel
// (this desktop's) can capture nothing and says so in its own words.
class ScriptedWindowCapture final : public OnboardingWindowCapture {
public:
    // The services default to the system's.
    explicit ScriptedWindowCapture(ScriptRunner *runner = nullptr, const ProcessTable *processes = nullptr);

    std::optional<QString> unavailableReason(BrowserKind browser) const override;
    QCoro::Task<QList<ChromeWindowSnapshot>> captureAllWindows(BrowserKind browser) override;

private:
    ScriptRunner *m_runner;
    const ProcessTable *m_processes;
};

// Captures through the connector extension while it is connected from the browser asked about,
// in the turn of the store's browser requests: a switch's window is read once it is settled. The
// bridge is the store's own: the capture opens it, and it tells which browser the extension runs in.
class ConnectorWindowCapture final : public OnboardingWindowCapture {
public:
    // Opens the bridge to the extension, if the runtime has not yet.
    ConnectorWindowCapture(NativeMessagingBridge &bridge, BrowserRequests &requests, const Clock &clock);

    std::optional<QString> unavailableReason(BrowserKind browser) const override;
    QCoro::Task<QList<ChromeWindowSnapshot>> captureAllWindows(BrowserKind browser) override;

    // What enables the window path while the browser's extension is not connected.
    static QString connectorNeeded(BrowserKind browser);
    // "browser.snapshot"'s parameters that ask for every window too.
    static QJsonObject requestParameters();
    // The windows of that reply's "windows", in its order: each row's tab as a report of the
    // window makes it (the address a switch asked for, its title, pinned and asleep), the active
    // row's position as the active index (1 when no row is active). Throws NativeBridgeError
    // (invalid response: no list, a window without its id or rows, a row that is no object) or
    // ChromeAutomationError (no window).
    static QList<ChromeWindowSnapshot> windowsFromReply(const QJsonObject &reply, const QDateTime &now);

private:
    NativeMessagingBridge &m_bridge;
    BrowserRequests &m_requests;
    const Clock &m_clock;
};

} // namespace Quorvel
