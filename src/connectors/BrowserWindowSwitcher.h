#pragma once

#include "model/Enums.h"
#include "model/Records.h"

#include <QString>
#include <QStringList>
#include <QUuid>

namespace Quorvel {

class Preferences;
class ProcessLauncher;
class ScriptRunner;

// Gives each mode a browser window of its own when the connector extension is not connected: opens
// (or, where the browser can be scripted, fronts) the target mode's window, closes the window of the
// mode that is left, and remembers which window belongs to which mode in the preferences.
//
// Linux browsers cannot be scripted, so here the Chromium family gets a new window by launching the
// browser with the target's pages, and Firefox always does. A remembered window cannot be fronted
// or closed that way: a switch that would need it fails with the scripting channel's own message
// rather than leaving a window behind unannounced.
class BrowserWindowSwitcher {
public:
    // Whether the caller captured the tabs of the source mode's window. Only a captured window may
    // be closed: closing one whose tabs were not saved would lose them.
    enum class SourceWindow { captured, notCaptured };

    explicit BrowserWindowSwitcher(
        Preferences &preferences, ScriptRunner *runner = nullptr, ProcessLauncher *launcher = nullptr);

    // mode is the target, from the source (may be the same mode). Throws BrowserWindowSwitchError.
    void activate(const WorkMode &mode, const WorkMode &from, BrowserKind browser, SourceWindow sourceWindow) const;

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
    void activateScripted(
        const WorkMode &mode, const WorkMode &from, BrowserKind browser, SourceWindow sourceWindow) const;
    void activateFirefox(const WorkMode &mode) const;
    // The browser's program on PATH; throws automationFailed naming the programs looked for.
    static QString installedProgram(BrowserKind browser);
    void launch(const QString &program, const QStringList &arguments) const;

    Preferences *m_preferences;
    ScriptRunner *m_runner;
    ProcessLauncher *m_launcher;
};

} // namespace Quorvel
