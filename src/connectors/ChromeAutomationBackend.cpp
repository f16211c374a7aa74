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

constexpr QStringView captureFrontTemplate = uR"script(tell application "[[appName]]"
    if (count of windows) is 0 then return {}
    set targetWindow to front window
    set tabRows to {}
    repeat with browserTab in tabs of targetWindow
        set end of tabRows to {(id of browserTab as text), (title of browserTab as text), (URL of browserTab as text)}
    end repeat
    return {(id of targetWindow as text), active tab index of targetWindow, tabRows}
end tell)script";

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

bool hasNativeID(const BrowserTab &tab)
{
    return tab.browserNativeID && !tab.browserNativeID->isEmpty();
}

} // namespace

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

void ChromeAutomationBackend::requireRunning() const
{
    if (!m_processes->anyRunning(BrowserScripting::processNames(m_browser)))
        throw ChromeAutomationError::notRunning();
}

QList<ChromeWindowSnapshot> ChromeAutomationBackend::captureAllWindows() const
{
    requireRunning();
    const ScriptValue reply = BrowserScripting::execute(*m_runner, captureAllWindowsScript());
    if (reply.count() < 1)
        throw ChromeAutomationError::noWindow();
    QList<ChromeWindowSnapshot> snapshots;
    for (qsizetype i = 1; i <= reply.count(); ++i) {
        const ScriptValue *item = reply.item(i);
        if (!item)
            continue;
        snapshots.append(parseSnapshot(*item, {}));
    }
    return snapshots;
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
    const BrowserScripting::WindowRow row = BrowserScripting::readWindowRow(reply);

    // The first known tab with an address lends its role and id to every captured tab with it.
    QHash<QString, const BrowserTab *> known;
    for (const BrowserTab &tab : preservingRolesFrom) {
        if (!known.contains(tab.url))
            known.insert(tab.url, &tab);
    }

    ChromeWindowSnapshot snapshot;
    snapshot.windowID = row.windowID;
    snapshot.activeTabIndex = row.activeTabIndex;
    const QDateTime now = m_clock->now();
    for (qsizetype position = 1; position <= row.tabRows->count(); ++position) {
        BrowserScripting::TabRow tabRow;
        if (!BrowserScripting::readTabRow(row.tabRows->item(position), tabRow))
            continue;
        const BrowserTab *existing = known.value(tabRow.url, nullptr);
        BrowserTab tab;
        tab.id = existing ? existing->id : QUuid::createUuid();
        tab.browserNativeID = tabRow.first;
        tab.title = tabRow.title.isEmpty() ? QStringLiteral("Без названия") : tabRow.title;
        tab.url = tabRow.url;
        tab.domain = BrowserScripting::domainOf(tabRow.url);
        tab.role = existing ? existing->role : (position == 1 ? TabRole::core : TabRole::session);
        tab.isPinned = tab.role == TabRole::core;
        tab.isSleeping = false;
        tab.lastActiveAt = now;
        snapshot.tabs.append(tab);
    }
    return snapshot;
}

void ChromeAutomationBackend::close(const BrowserTab &tab) const
{
    if (!hasNativeID(tab))
        throw ChromeAutomationError::script(QStringLiteral("Обновите текущее окно браузера перед закрытием вкладки."));
    if (tab.isProtected() || tab.role == TabRole::global)
        throw BrowserAdapterError::unsafeOperation(QStringLiteral("защищённые и глобальные вкладки нельзя закрывать"));
    const ScriptValue reply = BrowserScripting::execute(*m_runner, closeTabScript(*tab.browserNativeID));
    if (!reply.toBoolean().value_or(false))
        throw ChromeAutomationError::script(QStringLiteral("Этой вкладки уже нет в браузере."));
}

void ChromeAutomationBackend::activate(const BrowserTab &tab) const
{
    if (!hasNativeID(tab)) {
        if (!BrowserScripting::isOpenableUrl(tab.url))
            throw ChromeAutomationError::script(QStringLiteral("У вкладки нет корректного URL."));
        // The desktop's default browser opens it; whether it managed to is not followed.
        m_launcher->startDetached(QStringLiteral("xdg-open"), { tab.url });
        return;
    }
    BrowserScripting::execute(*m_runner, activateTabScript(*tab.browserNativeID));
}

} // namespace Quorvel
