#pragma once

#include "ChromeWindowSnapshot.h"
#include "model/Records.h"

#include <QList>
#include <QString>

namespace Quorvel {

class Clock;
class ProcessLauncher;
class ProcessTable;
class ScriptRunner;
class ScriptValue;

// Safari's scripting dictionary gives tabs no id, so a tab is addressed by its window id and its
// 1-based position, kept in BrowserTab::browserNativeID as "<window id>:<position>". Closing and
// activating check that the tab at that position still shows the tab's address, so a tab moved by
// the user is reported as gone instead of another tab being closed in its place.
class SafariAutomationBackend {
public:
    struct TabLocation {
        QString windowID;
        qint64 index = 0;
    };

    explicit SafariAutomationBackend(ScriptRunner *runner = nullptr, const ProcessTable *processes = nullptr,
        ProcessLauncher *launcher = nullptr, const Clock *clock = nullptr);

    bool isRunning() const;

    QList<ChromeWindowSnapshot> captureAllWindows() const;
    // Id, role, pin state and memory estimate are taken over from the known tab with the same address.
    ChromeWindowSnapshot captureFrontWindow(const QList<BrowserTab> &preservingRolesFrom) const;
    ChromeWindowSnapshot captureWindow(const QString &id, const QList<BrowserTab> &preservingRolesFrom) const;
    void close(const BrowserTab &tab) const;
    void activate(const BrowserTab &tab) const;

    // The script texts, exactly as they are sent.
    static QString captureAllWindowsScript();
    static QString captureFrontWindowScript();
    static QString captureWindowScript(const QString &windowID);
    static QString closeTabScript(const TabLocation &location, const QString &expectedUrl);
    static QString activateTabScript(const TabLocation &location, const QString &expectedUrl);

    ChromeWindowSnapshot parseSnapshot(const ScriptValue &reply, const QList<BrowserTab> &preservingRolesFrom) const;
    // Splits a native tab id at its last ":"; the part after it must be a positive decimal number.
    // Throws ChromeAutomationError::malformedResponse otherwise.
    static TabLocation parseLocation(const QString &nativeID);

private:
    void requireRunning() const;

    ScriptRunner *m_runner;
    const ProcessTable *m_processes;
    ProcessLauncher *m_launcher;
    const Clock *m_clock;
};

} // namespace Quorvel
