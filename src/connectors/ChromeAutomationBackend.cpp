/*
 * Drives a browser through AppleScript text that is built here and run by a ScriptRunner. Each
 * operation fills one of the templates below with the application name and, where it needs one, an
 * escaped window or tab id. The captures first check the process table, then turn the reply into
 * snapshots through parseSnapshot(). That step stores the browser's tab id in each tab, and
 * close() and activate() later search for that id. The only shared state is the browser kind and
 * the service pointers chosen in the constructor.
 */
#include "ChromeAutomationBackend.h"

#include "AppleScriptText.h"
#include "BrowserAdapterError.h"
#include "BrowserScripting.h"
#include "ChromeAutomationError.h"
#include "platform/Clock.h"
#include "platform/ProcessLauncher.h"
#include "platform/ProcessTable.h"
#include "platform/ScriptRunner.h"

#include <QHash>
#include <QUuid>

namespace Quorvel {

namespace {

// Replies with a list of windows, each {window id, active tab index, tab rows}, and each tab row
// is {id, title, URL}. Window 12 with the single tab 7 comes back as {{"12", 1, {{"7", title,
// URL}}}}. Ids are coerced to text because the templates below compare them as text.
constexpr QStringView captureAllTemplate = uR"script(tell application "[[appName]]"
    if (count of windows) is 0 then return {}
    set windowRows to {}
    repeat with targetWindow in windows
        set tabRows to {}
        repeat with browserTab in tabs of targetWindow
            set end of tabRows to {(id of browserTab as text), (title of browserTab as text), (URL of browserTab as text)}
        end repeat
        set end of windowRows to {(id of targetWindow as text), active tab index of targetWindow, tabRows}
    end repeat
    return windowRows
end tell)script";

// Replies with one bare window row, not a list of rows, so the reply can go straight to
// parseSnapshot(). Without windows the reply is an empty list, since asking for the front window
// would then fail.
constexpr QStringView captureFrontTemplate = uR"script(tell application "[[appName]]"
    if (count of windows) is 0 then return {}
    set targetWindow to front window
    set tabRows to {}
    repeat with browserTab in tabs of targetWindow
        set end of tabRows to {(id of browserTab as text), (title of browserTab as text), (URL of browserTab as text)}
    end repeat
    return {(id of targetWindow as text), active tab index of targetWindow, tabRows}
end tell)script";

// The window is found by comparing ids in a loop, and missing value marks that none matched. A
// window closed in the meantime therefore gives an empty list, the same reply as the front window
// template gives without windows.
constexpr QStringView captureByIdTemplate = uR"script(tell application "[[appName]]"
    set targetWindow to missing value
    repeat with browserWindow in windows
        if (id of browserWindow as text) is "[[windowID]]" then
            set targetWindow to browserWindow
            exit repeat
        end if
    end repeat
    if targetWindow is missing value then return {}
    set tabRows to {}
    repeat with browserTab in tabs of targetWindow
        set end of tabRows to {(id of browserTab as text), (title of browserTab as text), (URL of browserTab as text)}
    end repeat
    return {(id of targetWindow as text), active tab index of targetWindow, tabRows}
end tell)script";

// Returns right after closing the match, so the loops never go on over a tab collection that has
// just changed. The reply false means that no window held the id.
constexpr QStringView closeTemplate = uR"script(tell application "[[appName]]"
    repeat with browserWindow in windows
        repeat with browserTab in tabs of browserWindow
            if (id of browserTab as text) is "[[tabID]]" then
                close browserTab
                return true
            end if
        end repeat
    end repeat
    return false
end tell)script";

// The loop yields tabs without their position, so tabIndex counts along and starts again at 0 for
// each window. It is raised before the comparison because the active tab index is 1-based: the
// third tab is selected with 3. The tab is selected first, then its window is moved to the front,
// then the application is activated.
constexpr QStringView activateTemplate = uR"script(tell application "[[appName]]"
    repeat with browserWindow in windows
        set tabIndex to 0
        repeat with browserTab in tabs of browserWindow
            set tabIndex to tabIndex + 1
            if (id of browserTab as text) is "[[tabID]]" then
                set active tab index of browserWindow to tabIndex
                set index of browserWindow to 1
                activate
                return true
            end if
        end repeat
    end repeat
    return false
end tell)script";

// An id that is present but empty counts as none. close() and activate() dereference
// browserNativeID only after this check has passed.
bool hasNativeID(const BrowserTab &tab)
{
    return tab.browserNativeID && !tab.browserNativeID->isEmpty();
}

} // namespace

// A null service is replaced by the system's one, so the members are never null afterwards. The
// pointers are borrowed: a service passed in has to outlive the backend.
ChromeAutomationBackend::ChromeAutomationBackend(BrowserKind browser, ScriptRunner *runner,
    const ProcessTable *processes, ProcessLauncher *launcher, const Clock *clock)
    : m_browser(browser)
    , m_runner(runner ? runner : &ScriptRunner::system())
    , m_processes(processes ? processes : &ProcessTable::system())
    , m_launcher(launcher ? launcher : &ProcessLauncher::system())
    , m_clock(clock ? clock : &Clock::system())
{
}

QString ChromeAutomationBackend::captureAllWindowsScript() const
{
    return fillScriptTemplate(captureAllTemplate, { { u"appName", BrowserScripting::applicationName(m_browser) } });
}

QString ChromeAutomationBackend::captureFrontWindowScript() const
{
    return fillScriptTemplate(captureFrontTemplate, { { u"appName", BrowserScripting::applicationName(m_browser) } });
}

QString ChromeAutomationBackend::captureWindowScript(const QString &windowID) const
{
    // The id lands between double quotes in the script, where a raw quote would end the literal
    // early, so it goes through appleScriptEscaped() first. The tab scripts treat their id the
    // same way.
    return fillScriptTemplate(captureByIdTemplate,
        { { u"appName", BrowserScripting::applicationName(m_browser) },
            { u"windowID", appleScriptEscaped(windowID) } });
}

QString ChromeAutomationBackend::closeTabScript(const QString &tabID) const
{
    return fillScriptTemplate(closeTemplate,
        { { u"appName", BrowserScripting::applicationName(m_browser) }, { u"tabID", appleScriptEscaped(tabID) } });
}

QString ChromeAutomationBackend::activateTabScript(const QString &tabID) const
{
    return fillScriptTemplate(activateTemplate,
        { { u"appName", BrowserScripting::applicationName(m_browser) }, { u"tabID", appleScriptEscaped(tabID) } });
}

// The captures call this before sending a script, so a browser that is not running is reported as
// notRunning and not as a script failure. close() and activate() do without it.
void ChromeAutomationBackend::requireRunning() const
{
    if (!m_processes->anyRunning(BrowserScripting::processNames(m_browser)))
        throw ChromeAutomationError::notRunning();
}

QList<ChromeWindowSnapshot> ChromeAutomationBackend::captureAllWindows() const
{
    requireRunning();
    const ScriptValue reply = BrowserScripting::execute(*m_runner, captureAllWindowsScript());
    // The empty list means there are no known tabs to take ids and roles from; only the captures
    // of a single window carry them over.
    return BrowserScripting::readAllSnapshots(reply, [this](const ScriptValue &row) { return parseSnapshot(row, {}); });
}

ChromeWindowSnapshot ChromeAutomationBackend::captureFrontWindow(const QList<BrowserTab> &preservingRolesFrom) const
{
    requireRunning();
    return parseSnapshot(BrowserScripting::execute(*m_runner, captureFrontWindowScript()), preservingRolesFrom);
}

ChromeWindowSnapshot ChromeAutomationBackend::captureWindow(
    const QString &id, const QList<BrowserTab> &preservingRolesFrom) const
{
    requireRunning();
    return parseSnapshot(BrowserScripting::execute(*m_runner, captureWindowScript(id)), preservingRolesFrom);
}

ChromeWindowSnapshot ChromeAutomationBackend::parseSnapshot(
    const ScriptValue &reply, const QList<BrowserTab> &preservingRolesFrom) const
{
    return BrowserScripting::readSnapshot(
        reply, preservingRolesFrom, m_clock->now(), [](BrowserTab &tab, const BrowserScripting::CapturedTab &captured) {
            // This id is what close() and activate() match on later. Without it hasNativeID()
            // would be false, so close() would refuse the tab and activate() would open its
            // address instead.
            tab.browserNativeID = captured.row.first;
        });
}

void ChromeAutomationBackend::close(const BrowserTab &tab) const
{
    // Both refusals come before the script, so a tab without an id, a protected tab or a global
    // one never causes a request to the browser.
    if (!hasNativeID(tab))
        throw ChromeAutomationError::script(QStringLiteral("Обновите текущее окно браузера перед закрытием вкладки."));
    if (tab.isProtected() || tab.role == TabRole::global)
        throw BrowserAdapterError::unsafeOperation(QStringLiteral("защищённые и глобальные вкладки нельзя закрывать"));
    const ScriptValue reply = BrowserScripting::execute(*m_runner, closeTabScript(*tab.browserNativeID));
    // A reply that is not a boolean is treated like false, as a tab that was not found.
    if (!reply.toBoolean().value_or(false))
        throw ChromeAutomationError::script(QStringLiteral("Этой вкладки уже нет в браузере."));
}

void ChromeAutomationBackend::activate(const BrowserTab &tab) const
{
    if (!hasNativeID(tab)) {
        // Without an id only the address is left to go by. It is checked first because xdg-open
        // also accepts file paths and other schemes.
        if (!BrowserScripting::isOpenableUrl(tab.url))
            throw ChromeAutomationError::script(QStringLiteral("У вкладки нет корректного URL."));
        // The desktop's default browser opens it; whether it managed to is not followed.
        m_launcher->startDetached(QStringLiteral("xdg-open"), { tab.url });
        return;
    }
    BrowserScripting::execute(*m_runner, activateTabScript(*tab.browserNativeID));
}

} // namespace Quorvel
