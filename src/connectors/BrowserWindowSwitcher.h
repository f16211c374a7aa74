#pragma once

#include "model/Enums.h"
#include "model/Records.h"

#include <QString>
#include <QStringList>
#include <QUuid>

#include <memory>

namespace Quorvel {

class BrowserWindowOpening;
class Clock;
class Preferences;
class ProcessLauncher;
class ScriptRunner;
class WindowSystem;

// Gives each mode a browser window of its own when the connector extension is not connected: opens
// (or, where the browser can be scripted, fronts) the target mode's window, closes the window of the
// mode that is left, and remembers which window belongs to which mode in the preferences.
//
// Linux browsers cannot be scripted, so here the Chromium family gets a new window by launching the
// browser with the target's pages, and Firefox always does. A remembered window cannot be fronted
// or closed that way: a switch that would need it fails with the scripting channel's own message
// rather than leaving a window behind unannounced. A started browser has not shown anything yet:
// the switch is done only once the returned opening says a window appeared.
class BrowserWindowSwitcher {
public:
    // Whether the caller captured the tabs of the source mode's window. Only a captured window may
    // be closed: closing one whose tabs were not saved would lose them.
    enum class SourceWindow { captured, notCaptured };

    // windows and clock follow a started browser; without them, no window is seen and the system
    // clock runs the waits.
    explicit BrowserWindowSwitcher(Preferences &preferences, ScriptRunner *runner = nullptr,
        ProcessLauncher *launcher = nullptr, WindowSystem *windows = nullptr, Clock *clock = nullptr);

    // mode is the target, from the source (may be the same mode). Throws BrowserWindowSwitchError.
    // When a browser was started, what follows it to its window; nothing when the switch is done.
    std::unique_ptr<BrowserWindowOpening> activate(
        const WorkMode &mode, const WorkMode &from, BrowserKind browser, SourceWindow sourceWindow) const;

    // "browserWindow." + the kind's case name + "." + the mode id in upper case.
    static QString rememberedWindowKey(BrowserKind browser, const QUuid &modeID);

    // The target's tabs that are not temporary, then the source's global tabs; http and https only;
    // exact duplicates dropped, the first keeping its place.
    static QStringList restorableURLs(const WorkMode &mode, const WorkMode &sourceMode);
    // Firefox opens the target's tabs that are not temporary, http and https only, duplicates kept.
    static QStringList firefoxURLs(const WorkMode &mode);

    // The script texts, exactly as they are sent; urls must not be empty.
    static QString chromiumScript(
        BrowserKind browser, const QStringList &urls, const QString &targetWindowID, const QString &sourceWindowID);
    static QString safariScript(const QStringList &urls, const QString &targetWindowID, const QString &sourceWindowID);

private:
    std::unique_ptr<BrowserWindowOpening> activateScripted(
        const WorkMode &mode, const WorkMode &from, BrowserKind browser, SourceWindow sourceWindow) const;
    std::unique_ptr<BrowserWindowOpening> activateFirefox(const WorkMode &mode) const;
    // The browser's program on PATH; throws automationFailed naming the programs looked for.
    static QString installedProgram(BrowserKind browser);
    std::unique_ptr<BrowserWindowOpening> launch(
        BrowserKind browser, const QString &program, const QStringList &arguments) const;

    Preferences *m_preferences;
    ScriptRunner *m_runner;
    ProcessLauncher *m_launcher;
    WindowSystem *m_windows;
    Clock *m_clock;
};

} // namespace Quorvel
