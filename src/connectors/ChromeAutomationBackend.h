#pragma once

#include "ChromeWindowSnapshot.h"
#include "model/Enums.h"
#include "model/Records.h"

#include <QList>
#include <QString>

namespace Quorvel {

class Clock;
class ProcessLauncher;
class ProcessTable;
class ScriptRunner;
class ScriptValue;

// Drives a browser of the Chromium family by script when the connector extension is not connected:
// captures windows and closes or activates one tab by the browser's own tab id. Every call runs one
// script and blocks until the browser answered. Holds no state beyond what it was made with.
class ChromeAutomationBackend {
public:
    // The services default to the system's; tests substitute their own.
    explicit ChromeAutomationBackend(BrowserKind browser, ScriptRunner *runner = nullptr,
        const ProcessTable *processes = nullptr, ProcessLauncher *launcher = nullptr, const Clock *clock = nullptr);

    BrowserKind browser() const { return m_browser; }

    QList<ChromeWindowSnapshot> captureAllWindows() const;
    // Tab ids and roles are taken over from the known tab with the same address.
    ChromeWindowSnapshot captureFrontWindow(const QList<BrowserTab> &preservingRolesFrom) const;
    ChromeWindowSnapshot captureWindow(const QString &id, const QList<BrowserTab> &preservingRolesFrom) const;
    void close(const BrowserTab &tab) const;
    // A tab without a browser id is opened by address in the desktop's default browser instead.
    void activate(const BrowserTab &tab) const;

    // The script texts, exactly as they are sent.
    QString captureAllWindowsScript() const;
    QString captureFrontWindowScript() const;
    QString captureWindowScript(const QString &windowID) const;
    QString closeTabScript(const QString &tabID) const;
    QString activateTabScript(const QString &tabID) const;

    // One window row of a reply as a snapshot.
    ChromeWindowSnapshot parseSnapshot(const ScriptValue &reply, const QList<BrowserTab> &preservingRolesFrom) const;

private:
    void requireRunning() const;

    BrowserKind m_browser;
    ScriptRunner *m_runner;
    const ProcessTable *m_processes;
    ProcessLauncher *m_launcher;
    const Clock *m_clock;
};

} // namespace Quorvel
