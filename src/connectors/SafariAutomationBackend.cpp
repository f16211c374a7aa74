/*
 * Drives Safari through AppleScript: an operation fills in a script template, runs it through the
 * shared runner and reads the returned ScriptValue. Captures first require Safari to be running,
 * then pass their window rows through parseSnapshot, which writes window id and position into the
 * native id of a tab. Closing and activating take that id apart again with parseLocation and put
 * both halves, with the expected address, into their scripts. Positions go stale as soon as tabs
 * move, so the scripts compare the address before they act.
 */
#include "SafariAutomationBackend.h"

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

#include <algorithm>

namespace Quorvel {

namespace {

// The reply is a list of windows, each as id, active tab index and tab rows of position, name and
// address. The counter is raised before it is used, so positions start at 1. Ids and positions
// travel as text because they are later joined into the native id. Without windows the reply is an
// empty list.
constexpr QStringView safariCaptureAllTemplate = uR"script(tell application "Safari"
    if (count of windows) is 0 then return {}
    set windowRows to {}
    repeat with targetWindow in windows
        set tabRows to {}
        set tabIndex to 0
        repeat with browserTab in tabs of targetWindow
            set tabIndex to tabIndex + 1
            set end of tabRows to {(tabIndex as text), (name of browserTab as text), (URL of browserTab as text)}
        end repeat
        set activeIndex to index of current tab of targetWindow
        set end of windowRows to {(id of targetWindow as text), activeIndex, tabRows}
    end repeat
    return windowRows
end tell)script";

// Returns a single window row in the same shape as one entry of the all-windows reply, not wrapped
// in a list, so parseSnapshot can read both.
constexpr QStringView safariCaptureFrontTemplate = uR"script(tell application "Safari"
    if (count of windows) is 0 then return {}
    set targetWindow to front window
    set tabRows to {}
    set tabIndex to 0
    repeat with browserTab in tabs of targetWindow
        set tabIndex to tabIndex + 1
        set end of tabRows to {(tabIndex as text), (name of browserTab as text), (URL of browserTab as text)}
    end repeat
    return {(id of targetWindow as text), (index of current tab of targetWindow), tabRows}
end tell)script";

// The id is compared as text, since the placeholder stands inside quotes. A window that has been
// closed in the meantime yields an empty list rather than a script error.
constexpr QStringView safariCaptureByIdTemplate = uR"script(tell application "Safari"
    repeat with targetWindow in windows
        if (id of targetWindow as text) is "[[windowID]]" then
            set tabRows to {}
            set tabIndex to 0
            repeat with browserTab in tabs of targetWindow
                set tabIndex to tabIndex + 1
                set end of tabRows to {(tabIndex as text), (name of browserTab as text), (URL of browserTab as text)}
            end repeat
            return {(id of targetWindow as text), (index of current tab of targetWindow), tabRows}
        end if
    end repeat
    return {}
end tell)script";

// The second check of each of the next two scripts makes sure the position still holds the tab
// that was captured there: positions shift whenever the user opens, closes or drags a tab.
constexpr QStringView safariCloseTemplate = uR"script(tell application "Safari"
    repeat with targetWindow in windows
        if (id of targetWindow as text) is "[[windowID]]" then
            if (count of tabs of targetWindow) is less than [[tabIndex]] then return false
            if (URL of tab [[tabIndex]] of targetWindow as text) is not "[[tabURL]]" then return false
            close tab [[tabIndex]] of targetWindow
            return true
        end if
    end repeat
    return false
end tell)script";

// The tab count is checked before the address is read, because asking for a tab past the end would
// raise a script error instead of returning false. The tab is selected first, then its window is
// brought to the front, then Safari itself. A missing window, too few tabs and a different address
// all give the same false.
constexpr QStringView safariActivateTemplate = uR"script(tell application "Safari"
    repeat with targetWindow in windows
        if (id of targetWindow as text) is "[[windowID]]" then
            if (count of tabs of targetWindow) is less than [[tabIndex]] then return false
            if (URL of tab [[tabIndex]] of targetWindow as text) is not "[[tabURL]]" then return false
            set current tab of targetWindow to tab [[tabIndex]] of targetWindow
            set index of targetWindow to 1
            activate
            return true
        end if
    end repeat
    return false
end tell)script";

QString tabGoneMessage()
{
    return QStringLiteral("Этой вкладки уже нет в Safari.");
}

QString locationScript(
    QStringView scriptTemplate, const SafariAutomationBackend::TabLocation &location, const QString &expectedUrl)
{
    // Window id and address land inside quoted AppleScript strings and have to be escaped, or a
    // quote in an address would end the string early. The index stands unquoted in the script and
    // comes from an integer, so it needs no escaping.
    return fillScriptTemplate(scriptTemplate,
        { { u"windowID", appleScriptEscaped(location.windowID) }, { u"tabIndex", QString::number(location.index) },
            { u"tabURL", appleScriptEscaped(expectedUrl) } });
}

} // namespace

// A null argument selects the system implementation. Objects passed in are kept as plain pointers
// and not owned, so they must outlive the backend.
SafariAutomationBackend::SafariAutomationBackend(
    ScriptRunner *runner, const ProcessTable *processes, ProcessLauncher *launcher, const Clock *clock)
    : m_runner(runner ? runner : &ScriptRunner::system())
    , m_processes(processes ? processes : &ProcessTable::system())
    , m_launcher(launcher ? launcher : &ProcessLauncher::system())
    , m_clock(clock ? clock : &Clock::system())
{
}

bool SafariAutomationBackend::isRunning() const
{
    return m_processes->anyRunning(BrowserScripting::processNames(BrowserKind::safari));
}

// A tell block starts an application that is not running, so the captures ask the process table
// first instead of launching Safari by accident.
void SafariAutomationBackend::requireRunning() const
{
    if (!isRunning())
        throw ChromeAutomationError::notRunning();
}

QString SafariAutomationBackend::captureAllWindowsScript()
{
    return safariCaptureAllTemplate.toString();
}

QString SafariAutomationBackend::captureFrontWindowScript()
{
    return safariCaptureFrontTemplate.toString();
}

QString SafariAutomationBackend::captureWindowScript(const QString &windowID)
{
    return fillScriptTemplate(safariCaptureByIdTemplate, { { u"windowID", appleScriptEscaped(windowID) } });
}

QString SafariAutomationBackend::closeTabScript(const TabLocation &location, const QString &expectedUrl)
{
    return locationScript(safariCloseTemplate, location, expectedUrl);
}

QString SafariAutomationBackend::activateTabScript(const TabLocation &location, const QString &expectedUrl)
{
    return locationScript(safariActivateTemplate, location, expectedUrl);
}

QList<ChromeWindowSnapshot> SafariAutomationBackend::captureAllWindows() const
{
    requireRunning();
    const ScriptValue reply = BrowserScripting::execute(*m_runner, captureAllWindowsScript());
    // No known tabs are passed on, so unlike the single-window captures this one takes over no
    // roles, pin states or memory estimates.
    return BrowserScripting::readAllSnapshots(reply, [this](const ScriptValue &row) { return parseSnapshot(row, {}); });
}

ChromeWindowSnapshot SafariAutomationBackend::captureFrontWindow(const QList<BrowserTab> &preservingRolesFrom) const
{
    requireRunning();
    return parseSnapshot(BrowserScripting::execute(*m_runner, captureFrontWindowScript()), preservingRolesFrom);
}

ChromeWindowSnapshot SafariAutomationBackend::captureWindow(
    const QString &id, const QList<BrowserTab> &preservingRolesFrom) const
{
    requireRunning();
    return parseSnapshot(BrowserScripting::execute(*m_runner, captureWindowScript(id)), preservingRolesFrom);
}

ChromeWindowSnapshot SafariAutomationBackend::parseSnapshot(
    const ScriptValue &reply, const QList<BrowserTab> &preservingRolesFrom) const
{
    // Safari's tabs have no identifiers of their own: a tab is its window and its position there.
    return BrowserScripting::readSnapshot(
        reply, preservingRolesFrom, m_clock->now(), [](BrowserTab &tab, const BrowserScripting::CapturedTab &captured) {
            // Window "12" and position "3" give "12:3". If the user then closes tab 2, the same
            // page sits at position 2 and this id no longer fits it.
            tab.browserNativeID = captured.window.windowID + u':' + captured.row.first;
            // The script rows carry only position, name and address, so pin state and memory
            // estimate can come only from a tab known before.
            if (captured.known) {
                tab.isPinned = captured.known->isPinned;
                tab.estimatedMemoryMB = captured.known->estimatedMemoryMB;
            }
        });
}

SafariAutomationBackend::TabLocation SafariAutomationBackend::parseLocation(const QString &nativeID)
{
    // Split at the last colon, so the window part may contain colons itself: "a:b:3" gives window
    // "a:b" and position 3.
    const qsizetype colon = nativeID.lastIndexOf(u':');
    if (colon < 0)
        throw ChromeAutomationError::malformedResponse();
    QStringView digits = QStringView(nativeID).mid(colon + 1);
    // One leading plus is allowed: "12:+3" means position 3, while "12:++3" fails the digit test
    // below.
    if (digits.startsWith(u'+'))
        digits = digits.mid(1);
    // Digits are checked by hand because toLongLong would also take a sign or surrounding spaces.
    const bool allDigits = !digits.isEmpty()
        && std::all_of(digits.begin(), digits.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    bool ok = false;
    const qint64 index = allDigits ? digits.toLongLong(&ok) : 0;
    // ok stays false for anything but digits and for a number too large for 64 bits. Zero is
    // refused because positions start at 1.
    if (!ok || index <= 0)
        throw ChromeAutomationError::malformedResponse();
    return { nativeID.left(colon), index };
}

// Nothing is sent to Safari until the id is present, parses, and the tab is neither protected nor
// global.
void SafariAutomationBackend::close(const BrowserTab &tab) const
{
    if (!tab.browserNativeID)
        throw ChromeAutomationError::script(QStringLiteral("Обновите текущее окно Safari перед изменением вкладки."));
    const TabLocation location = parseLocation(*tab.browserNativeID);
    if (tab.isProtected() || tab.role == TabRole::global)
        throw BrowserAdapterError::unsafeOperation(QStringLiteral("защищённые и глобальные вкладки нельзя закрывать"));
    const ScriptValue reply = BrowserScripting::execute(*m_runner, closeTabScript(location, tab.url));
    // A reply that is not a boolean counts as false and is reported as a tab that is gone.
    if (!reply.toBoolean().value_or(false))
        throw ChromeAutomationError::script(tabGoneMessage());
}

void SafariAutomationBackend::activate(const BrowserTab &tab) const
{
    std::optional<TabLocation> location;
    if (tab.browserNativeID) {
        try {
            location = parseLocation(*tab.browserNativeID);
        } catch (const ChromeAutomationError &) {
            // An id that does not parse falls back to opening the address.
        }
    }
    // With a usable location the script decides alone. A false reply throws instead of falling
    // through to the launch below, so a tab that has merely moved is not opened a second time.
    if (location) {
        const ScriptValue reply = BrowserScripting::execute(*m_runner, activateTabScript(*location, tab.url));
        if (!reply.toBoolean().value_or(false))
            throw ChromeAutomationError::script(tabGoneMessage());
        return;
    }
    // Reached only when the tab has no native id or one that does not parse. The address is
    // checked before it is handed to the Safari executable as its sole argument.
    if (!BrowserScripting::isOpenableUrl(tab.url))
        throw ChromeAutomationError::script(QStringLiteral("У вкладки нет корректного URL."));
    const QString safari = findExecutableOnPath(executableNames(BrowserKind::safari));
    if (safari.isEmpty())
        throw ChromeAutomationError::notRunning();
    m_launcher->startDetached(safari, { tab.url });
}

} // namespace Quorvel
