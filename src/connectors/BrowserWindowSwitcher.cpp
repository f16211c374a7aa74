/*
 * Brings up a target mode's browser window in one of two ways. The Chromium family and Safari run
 * a script that fronts or opens the target window and then closes the source one. Firefox, and a
 * Chromium browser with neither scripting nor remembered windows, is launched with the pages as
 * arguments. Window ids pass from one switch to the next through the preferences, under one key
 * per browser and mode; a launch leaves those keys unchanged. A script completes the switch and
 * yields null, while a launch yields a BrowserWindowOpening whose outcome is still to come.
 */
#include "BrowserWindowSwitcher.h"

#include "AppleScriptText.h"
#include "BrowserScripting.h"
#include "BrowserWindowOpening.h"
#include "BrowserWindowSwitchError.h"
#include "model/ModelCodec.h"
#include "platform/Clock.h"
#include "platform/Preferences.h"
#include "platform/ProcessLauncher.h"
#include "platform/ScriptRunner.h"
#include "platform/WindowSystem.h"

#include <QLoggingCategory>
#include <QSet>

namespace Quorvel {

namespace {

// BrowserWindowOpening logs under the same category name, so one filter rule covers both.
Q_LOGGING_CATEGORY(switcherLog, "quorvel.switcher")

constexpr QStringView chromiumTemplate = uR"script(tell application "[[appName]]"
    activate
    set targetWindow to missing value
    if "[[targetWindowID]]" is not "" then
        repeat with browserWindow in windows
            if (id of browserWindow as text) is "[[targetWindowID]]" then
                set targetWindow to browserWindow
                exit repeat
            end if
        end repeat
    end if
    if targetWindow is missing value then
        set targetWindow to make new window
        set URL of active tab of targetWindow to "[[firstURL]]"
        [[newTabLines]]
    end if
    set active tab index of targetWindow to 1
    set index of targetWindow to 1
    delay 0.18
    if "[[sourceWindowID]]" is not "" and "[[sourceWindowID]]" is not (id of targetWindow as text) then
        repeat with browserWindow in windows
            if (id of browserWindow as text) is "[[sourceWindowID]]" then
                close browserWindow
                exit repeat
            end if
        end repeat
    end if
    return id of targetWindow as text
end tell)script";

// Making a document yields a document, not a window, so the target is taken from the front window
// right after. The source window is closed last, once the target exists, and only when the ids
// differ, so a switch within one window does not close it. The returned id is what
// activateScripted remembers.
constexpr QStringView safariTemplate = uR"script(tell application "Safari"
    activate
    set targetWindow to missing value
    if "[[targetWindowID]]" is not "" then
        repeat with browserWindow in windows
            if (id of browserWindow as text) is "[[targetWindowID]]" then
                set targetWindow to browserWindow
                exit repeat
            end if
        end repeat
    end if
    if targetWindow is missing value then
        set targetDocument to make new document with properties {URL:"[[firstURL]]"}
        set targetWindow to front window
        [[newTabLines]]
    end if
    set current tab of targetWindow to tab 1 of targetWindow
    set index of targetWindow to 1
    if "[[sourceWindowID]]" is not "" and "[[sourceWindowID]]" is not (id of targetWindow as text) then
        repeat with browserWindow in windows
            if (id of browserWindow as text) is "[[sourceWindowID]]" then
                close browserWindow
                exit repeat
            end if
        end repeat
    end if
    return id of targetWindow as text
end tell)script";

// Builds the script lines that add the remaining pages, in list order, to a newly made window.
QString newTabLines(const QStringList &urls)
{
    QStringList lines;
    // Starts at 1 because the template opens urls[0] itself through firstURL: three addresses give
    // two lines, one address gives none.
    for (qsizetype i = 1; i < urls.size(); ++i) {
        lines.append(QStringLiteral("make new tab at end of tabs of targetWindow with properties {URL:\"")
            + appleScriptEscaped(urls[i]) + QStringLiteral("\"}"));
    }
    return lines.join(u'\n');
}

// The ids and addresses land inside quoted script strings, so they are escaped here. An empty id
// is how a template is told that there is no such window.
QString windowScript(QStringView scriptTemplate, const QString &appName, const QStringList &urls,
    const QString &targetWindowID, const QString &sourceWindowID)
{
    return fillScriptTemplate(scriptTemplate,
        { { u"appName", appName }, { u"targetWindowID", appleScriptEscaped(targetWindowID) },
            { u"firstURL", appleScriptEscaped(urls.value(0)) }, { u"newTabLines", newTabLines(urls) },
            { u"sourceWindowID", appleScriptEscaped(sourceWindowID) } });
}

} // namespace

// Only pointers are kept, so every object passed in must outlive the switcher, and windows and
// clock must also outlive the openings it returns.
BrowserWindowSwitcher::BrowserWindowSwitcher(
    Preferences &preferences, ScriptRunner *runner, ProcessLauncher *launcher, WindowSystem *windows, Clock *clock)
    : m_preferences(&preferences)
    , m_runner(runner ? runner : &ScriptRunner::system())
    , m_launcher(launcher ? launcher : &ProcessLauncher::system())
    , m_windows(windows ? windows : &WindowSystem::none())
    , m_clock(clock ? clock : &Clock::system())
{
}

// Stored ids are found by this exact text, so changing its form makes the switcher forget the
// windows it remembered.
QString BrowserWindowSwitcher::rememberedWindowKey(BrowserKind browser, const QUuid &modeID)
{
    return QStringLiteral("browserWindow.") + enumText(browser) + u'.' + formatUuid(modeID);
}

QStringList BrowserWindowSwitcher::restorableURLs(const WorkMode &mode, const WorkMode &sourceMode)
{
    QStringList candidates;
    for (const BrowserTab &tab : mode.tabs) {
        if (tab.role != TabRole::temporary)
            candidates.append(tab.url);
    }
    // The source's global tabs follow the user into the target window. With target tabs a (core),
    // b (temporary), c (session) and source tabs c and d (both global), the candidates are a, c,
    // c, d and the result is a, c, d.
    for (const BrowserTab &tab : sourceMode.tabs) {
        if (tab.role == TabRole::global)
            candidates.append(tab.url);
    }
    QStringList urls;
    QSet<QString> seen;
    for (const QString &url : candidates) {
        // Addresses are compared as exact text, so two that differ only by a trailing slash both
        // stay.
        if (!BrowserScripting::isWebUrl(url) || seen.contains(url))
            continue;
        seen.insert(url);
        urls.append(url);
    }
    return urls;
}

// Takes no source mode, so global tabs of the mode being left are not carried over as they are in
// restorableURLs.
QStringList BrowserWindowSwitcher::firefoxURLs(const WorkMode &mode)
{
    QStringList urls;
    for (const BrowserTab &tab : mode.tabs) {
        if (tab.role != TabRole::temporary && BrowserScripting::isWebUrl(tab.url))
            urls.append(tab.url);
    }
    return urls;
}

QString BrowserWindowSwitcher::chromiumScript(
    BrowserKind browser, const QStringList &urls, const QString &targetWindowID, const QString &sourceWindowID)
{
    return windowScript(
        chromiumTemplate, BrowserScripting::applicationName(browser), urls, targetWindowID, sourceWindowID);
}

QString BrowserWindowSwitcher::safariScript(
    const QStringList &urls, const QString &targetWindowID, const QString &sourceWindowID)
{
    // The Safari template names its application itself and has no appName placeholder, so that
    // value stays empty.
    return windowScript(safariTemplate, QString(), urls, targetWindowID, sourceWindowID);
}

std::unique_ptr<BrowserWindowOpening> BrowserWindowSwitcher::activate(
    const WorkMode &mode, const WorkMode &from, BrowserKind browser, SourceWindow sourceWindow) const
{
    // There is no default case, so a compiler that checks enum switches can point out a kind added
    // later.
    switch (browser) {
    case BrowserKind::chrome:
    case BrowserKind::brave:
    case BrowserKind::edge:
    case BrowserKind::chromium:
    case BrowserKind::safari:
        return activateScripted(mode, from, browser, sourceWindow);
    case BrowserKind::firefox:
        return activateFirefox(mode);
    }
    throw BrowserWindowSwitchError::unsupportedBrowser();
}

std::unique_ptr<BrowserWindowOpening> BrowserWindowSwitcher::activateScripted(
    const WorkMode &mode, const WorkMode &from, BrowserKind browser, SourceWindow sourceWindow) const
{
    const QStringList urls = restorableURLs(mode, from);
    // Checked before any key is read, so a mode with nothing to open throws even when it has a
    // remembered window.
    if (urls.isEmpty())
        throw BrowserWindowSwitchError::noRestorableTabs();

    const QString targetKey = rememberedWindowKey(browser, mode.id);
    const QString sourceKey = rememberedWindowKey(browser, from.id);
    const QString targetWindowID = m_preferences->textValue(targetKey).value_or(QString());
    // An uncaptured source gives an empty id, which makes the script skip its closing step and
    // keeps the unsaved tabs open.
    const QString sourceWindowID
        = sourceWindow == SourceWindow::captured ? m_preferences->textValue(sourceKey).value_or(QString()) : QString();

    // Without scripting a new window can still be opened by launching the browser, as long as no
    // remembered window has to be fronted or closed. Safari cannot be launched that way here.
    const bool needsScripting = !targetWindowID.isEmpty() || !sourceWindowID.isEmpty();
    if (!m_runner->isAvailable() && !needsScripting && browser != BrowserKind::safari) {
        // The launched window's id is unknown, so no key changes.
        return launch(browser, installedProgram(browser), QStringList { QStringLiteral("--new-window") } + urls);
    }

    const QString script = browser == BrowserKind::safari
        ? safariScript(urls, targetWindowID, sourceWindowID)
        : chromiumScript(browser, urls, targetWindowID, sourceWindowID);
    // If the remembered target no longer exists, the script finds no match and opens a new window
    // with the pages. If it does exist, it is only fronted and the addresses go unused.
    const ScriptOutcome outcome = m_runner->run(script);
    if (!outcome.succeeded())
        throw BrowserWindowSwitchError::automationFailed(BrowserScripting::failureMessage(outcome));

    const QString windowID = outcome.result->toText().value_or(QString());
    // Without an id there is nothing to remember. Safari treats that as a failure, while the
    // Chromium family counts the switch as done and leaves both keys as they were.
    if (windowID.isEmpty()) {
        if (browser == BrowserKind::safari)
            throw BrowserWindowSwitchError::automationFailed(BrowserScripting::failureMessage(outcome));
        return nullptr;
    }
    // Written after each scripted switch that returned an id, which replaces a stale one when a
    // new window had to be made.
    m_preferences->setText(targetKey, windowID);
    // An uncaptured source window stays open and stays that mode's window.
    if (from.id != mode.id && sourceWindow == SourceWindow::captured)
        m_preferences->remove(sourceKey);
    return nullptr;
}

// Reads and writes no window key, so each call starts the browser for another new window.
std::unique_ptr<BrowserWindowOpening> BrowserWindowSwitcher::activateFirefox(const WorkMode &mode) const
{
    const QStringList urls = firefoxURLs(mode);
    if (urls.isEmpty())
        throw BrowserWindowSwitchError::noRestorableTabs();
    // A missing program is named as such: "nothing to open" would send the user looking at the
    // mode's tabs for a fault that lies elsewhere.
    return launch(BrowserKind::firefox, installedProgram(BrowserKind::firefox),
        QStringList { QStringLiteral("-new-window") } + urls);
}

QString BrowserWindowSwitcher::installedProgram(BrowserKind browser)
{
    const QStringList names = executableNames(browser);
    // Looked up before the launch, so a missing browser is reported with the names tried instead
    // of as a failed start.
    const QString program = findExecutableOnPath(names);
    if (program.isEmpty()) {
        throw BrowserWindowSwitchError::automationFailed(
            QStringLiteral("Программа браузера не найдена: ") + names.join(QStringLiteral(", ")) + u'.');
    }
    return program;
}

// The caller owns the returned opening and must keep it alive until it decides, since it holds the
// followed process and the timers.
std::unique_ptr<BrowserWindowOpening> BrowserWindowSwitcher::launch(
    BrowserKind browser, const QString &program, const QStringList &arguments) const
{
    // The windows shown before the start: only one that comes after counts.
    auto opening = std::make_unique<BrowserWindowOpening>(browser, *m_windows, *m_clock);
    std::unique_ptr<FollowedProcess> process = m_launcher->startFollowed(program, arguments);
    // A start that fails at once is thrown here, so the caller gets no opening for it; later
    // failures arrive through the opening's failure().
    if (!process || (process->end() && !process->end()->started)) {
        qCWarning(switcherLog) << "Browser did not start:" << program;
        throw BrowserWindowSwitchError::automationFailed(QStringLiteral("Не удалось запустить ") + program + u'.');
    }
    // If the process has already ended, follow may decide and emit decided() before the caller can
    // connect to it, so the caller must check isDecided() first.
    opening->follow(std::move(process), program);
    return opening;
}

} // namespace Quorvel
