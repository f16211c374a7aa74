/*
 * Pins down how ChromeAutomationBackend turns requests about tabs and windows into AppleScript,
 * and replies into snapshots or errors. The expected scripts are templates that filled() completes
 * with an application name and an escaped value. The other tests set up running processes or a
 * queued reply where they need one, call the backend, then compare the snapshot or error with the
 * recorded scripts and launches. The fixture's doubles hold that shared state, so a reply has to
 * be queued before the call that consumes it.
 */
#include "BrowserTestDoubles.h"

#include "connectors/BrowserAdapterError.h"
#include "connectors/ChromeAutomationBackend.h"
#include "connectors/ChromeAutomationError.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>

using namespace Quorvel;
using QuorvelTest::ScriptedRunner;

namespace {

// The protocol with the browser, written out in full so that any change to a script shows here.
const QString captureAllExpected = QStringLiteral(R"(tell application "[[appName]]"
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
end tell)");

// Returns a single window row without the outer list that the all-windows script builds: window
// id, active tab index, list of tab rows. With no window open it returns an empty list, which the
// backend reports as noWindow.
const QString captureFrontExpected = QStringLiteral(R"(tell application "[[appName]]"
    if (count of windows) is 0 then return {}
    set targetWindow to front window
    set tabRows to {}
    repeat with browserTab in tabs of targetWindow
        set end of tabRows to {(id of browserTab as text), (title of browserTab as text), (URL of browserTab as text)}
    end repeat
    return {(id of targetWindow as text), active tab index of targetWindow, tabRows}
end tell)");

// Compares window ids as text because the wanted id is inserted between quotes. If the loop finds
// no match, targetWindow is still missing value and the script returns {}, the same reply as for a
// browser without windows.
const QString captureByIdExpected = QStringLiteral(R"(tell application "[[appName]]"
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
end tell)");

// Returns straight after closing the tab, so the loops don't go on over a tab list that has just
// changed. A false reply means that no window held the id; close() turns that into an error,
// whereas activate() accepts it.
const QString closeExpected = QStringLiteral(R"(tell application "[[appName]]"
    repeat with browserWindow in windows
        repeat with browserTab in tabs of browserWindow
            if (id of browserTab as text) is "[[tabID]]" then
                close browserTab
                return true
            end if
        end repeat
    end repeat
    return false
end tell)");

// A tab is selected by its position, so the script counts from 1 while it searches by id: a match
// on the third tab sets the active tab index to 3. The tab is selected first, then its window
// moves to the front, and only then is the application activated.
const QString activateExpected = QStringLiteral(R"(tell application "[[appName]]"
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
end tell)");

// Puts in the application name first and the escaped value second, so the value itself is not
// searched for [[appName]]. An empty name skips the second step, as the all-windows and
// front-window templates have no other marker. An empty value still replaces its marker and leaves
// an empty pair of quotes.
QString filled(QString text, const QString &appName, const QString &name = {}, const QString &value = {})
{
    text.replace(QStringLiteral("[[appName]]"), appName);
    if (!name.isEmpty())
        text.replace(name, value);
    return text;
}

// Raw value and how it must appear between the quotes of a script.
const std::pair<QString, QString> insertedValues[] = {
    { QStringLiteral("1234"), QStringLiteral("1234") },
    { QStringLiteral("id \"quoted\""), QStringLiteral("id \\\"quoted\\\"") },
    { QStringLiteral("C:\\tabs\\"), QStringLiteral("C:\\\\tabs\\\\") },
    { QStringLiteral("\\\" or \"x\" is \""), QStringLiteral("\\\\\\\" or \\\"x\\\" is \\\"") },
    { QStringLiteral("окно-Ё"), QStringLiteral("окно-Ё") },
    { QString(), QString() },
};

BrowserTab knownTab(const QString &url, TabRole role)
{
    BrowserTab tab;
    tab.id = QUuid::createUuid();
    tab.url = url;
    tab.role = role;
    return tab;
}

class ChromeAutomationBackendTest : public testing::Test {
protected:
    // The backend is given pointers to the fixture's members, so tests can build a new one for
    // each call and still share one runner, process table, launcher and clock. A queued reply
    // reaches whichever backend runs the next script.
    ChromeAutomationBackend backend(BrowserKind kind = BrowserKind::chrome)
    {
        return ChromeAutomationBackend(kind, &m_runner, &m_processes, &m_launcher, &m_clock);
    }

    ScriptedRunner m_runner;
    QuorvelTest::FixedProcessTable m_processes;
    QuorvelTest::RecordingLauncher m_launcher;
    ManualClock m_clock;
};

TEST_F(ChromeAutomationBackendTest, ScriptTextsAreExact)
{
    const std::pair<BrowserKind, QString> names[] = { { BrowserKind::chrome, QStringLiteral("Google Chrome") },
        { BrowserKind::brave, QStringLiteral("Brave Browser") },
        { BrowserKind::edge, QStringLiteral("Microsoft Edge") },
        { BrowserKind::chromium, QStringLiteral("Chromium") } };
    for (const auto &[kind, appName] : names) {
        const ChromeAutomationBackend b = backend(kind);
        EXPECT_EQ(b.captureAllWindowsScript(), filled(captureAllExpected, appName));
        EXPECT_EQ(b.captureFrontWindowScript(), filled(captureFrontExpected, appName));
        // The values depend on the order of escaping. A lone quote becomes \" when backslashes are
        // doubled before quotes are escaped; the other way round, the added backslash is doubled
        // too, giving \\" and ending the AppleScript string early. Cyrillic text passes through
        // unchanged, and an empty id stays an empty string.
        for (const auto &[raw, escaped] : insertedValues) {
            SCOPED_TRACE(raw.toStdString());
            EXPECT_EQ(b.captureWindowScript(raw), filled(captureByIdExpected, appName, "[[windowID]]", escaped));
            EXPECT_EQ(b.closeTabScript(raw), filled(closeExpected, appName, "[[tabID]]", escaped));
            EXPECT_EQ(b.activateTabScript(raw), filled(activateExpected, appName, "[[tabID]]", escaped));
        }
    }
}

TEST_F(ChromeAutomationBackendTest, ParsesAWindowRow)
{
    m_processes.running = { QStringLiteral("chrome") };
    m_runner.reply(QStringLiteral(R"({"w\"1", 3, {
        {"11", "Почта", "https://mail.example.com/inbox"},
        {"12", "", "about:blank"},
        {"13", "Docs", "not a url"},
        {"14", "Known", "https://docs.example.com/"},
        {"15", "Known again", "https://docs.example.com/"}}})"));
    const BrowserTab preserved = knownTab(QStringLiteral("https://docs.example.com/"), TabRole::core);
    const BrowserTab shadowed = knownTab(QStringLiteral("https://docs.example.com/"), TabRole::reference);
    // Only id and role carry over here: the pin follows the role, the memory estimate is dropped.
    BrowserTab pinnedReference = knownTab(QStringLiteral("https://mail.example.com/inbox"), TabRole::reference);
    pinnedReference.isPinned = true;
    pinnedReference.estimatedMemoryMB = 250;

    const auto snapshot = backend().captureWindow(QStringLiteral("w\"1"), { preserved, shadowed, pinnedReference });

    // The quote in the id is escaped on the way into the script and decoded on the way back, so
    // the snapshot holds the plain w"1 again. value(0) gives an empty string if no script ran, so
    // the comparison fails without reading past the list.
    EXPECT_EQ(m_runner.scripts.value(0),
        filled(captureByIdExpected, QStringLiteral("Google Chrome"), "[[windowID]]", QStringLiteral("w\\\"1")));
    EXPECT_EQ(snapshot.windowID, QStringLiteral("w\"1"));
    EXPECT_EQ(snapshot.activeTabIndex, 3);
    // The active index counts from 1, so 3 selects the tab with native id 13, titled Docs;
    // counting from 0 would give Known.
    EXPECT_EQ(snapshot.title(), QStringLiteral("Docs"));
    ASSERT_EQ(snapshot.tabs.size(), 5);

    struct Expected {
        QString nativeID, title, domain;
        TabRole role;
        bool pinned;
    };
    // An empty title and an address without a host get fixed texts, and the unknown tabs 12 and 13
    // become session tabs. Tabs 11, 14 and 15 take their role from a known tab with the same
    // address. Here only the core role brings a pin, so 11 is unpinned although its known tab was
    // pinned.
    const Expected expected[] = {
        { QStringLiteral("11"), QStringLiteral("Почта"), QStringLiteral("mail.example.com"), TabRole::reference,
            false },
        { QStringLiteral("12"), QStringLiteral("Без названия"), QStringLiteral("Локальная страница"), TabRole::session,
            false },
        { QStringLiteral("13"), QStringLiteral("Docs"), QStringLiteral("Локальная страница"), TabRole::session, false },
        { QStringLiteral("14"), QStringLiteral("Known"), QStringLiteral("docs.example.com"), TabRole::core, true },
        { QStringLiteral("15"), QStringLiteral("Known again"), QStringLiteral("docs.example.com"), TabRole::reference,
            false },
    };
    for (int i = 0; i < 5; ++i) {
        const BrowserTab &tab = snapshot.tabs[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(tab.browserNativeID, expected[i].nativeID);
        EXPECT_EQ(tab.title, expected[i].title);
        EXPECT_EQ(tab.domain, expected[i].domain);
        EXPECT_EQ(tab.role, expected[i].role);
        EXPECT_EQ(tab.isPinned, expected[i].pinned);
        EXPECT_FALSE(tab.isSleeping);
        EXPECT_EQ(tab.estimatedMemoryMB, std::nullopt);
        EXPECT_EQ(tab.lastActiveAt, m_clock.now());
        EXPECT_FALSE(tab.id.isNull());
    }
    // A known tab lends its identity once, so one library never holds two tabs with one id: the
    // second window tab of the address takes the second known tab.
    EXPECT_EQ(snapshot.tabs[3].id, preserved.id);
    EXPECT_EQ(snapshot.tabs[4].id, shadowed.id);
    EXPECT_EQ(snapshot.tabs[0].id, pinnedReference.id);
    EXPECT_NE(snapshot.tabs[1].id, snapshot.tabs[2].id);
}

TEST_F(ChromeAutomationBackendTest, ReadsIncompleteRowsTheWayTheBrowserMeansThem)
{
    struct Case {
        const char *name;
        QString reply;
        qint64 activeTabIndex;
        QStringList nativeIDs;
        QList<TabRole> roles;
    };
    // A missing active index falls back to 1, while one that is present but not a number gives 0.
    // The core role goes to the tab at position 1 of the reply: the incomplete reply has usable
    // rows at positions 3 and 5 only, so both tabs are session tabs. Tab rows that are not a list
    // count as no tabs, and a numeric window id is read as text.
    const Case cases[] = {
        { "missing active index", QStringLiteral(R"({"7", missing value, {{"1", "a", "https://a.example/"}}})"), 1,
            { QStringLiteral("1") }, { TabRole::core } },
        { "active index not a number", QStringLiteral(R"({"7", "x", {}})"), 0, {}, {} },
        { "numeric window id", QStringLiteral(R"({7, 2, {}})"), 2, {}, {} },
        // Skipped rows still count as positions: the first complete row here is not at position 1.
        { "incomplete rows", QStringLiteral(R"({"7", 1, {{"1", missing value, "https://a.example/"}, {"2", "b"},
            {"3", "c", "https://c.example/"}, "not a row", {"5", "e", "https://e.example/"}}})"),
            1, { QStringLiteral("3"), QStringLiteral("5") }, { TabRole::session, TabRole::session } },
        { "tab rows not a list", QStringLiteral(R"({"7", 1, "none"})"), 1, {}, {} },
    };
    m_processes.running = { QStringLiteral("chrome") };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_runner.reply(c.reply);
        const auto snapshot = backend().captureFrontWindow({});
        EXPECT_EQ(snapshot.windowID, QStringLiteral("7"));
        EXPECT_EQ(snapshot.activeTabIndex, c.activeTabIndex);
        QStringList nativeIDs;
        QList<TabRole> roles;
        for (const auto &tab : snapshot.tabs) {
            nativeIDs.append(tab.browserNativeID.value_or(QString()));
            roles.append(tab.role);
        }
        EXPECT_EQ(nativeIDs, c.nativeIDs);
        EXPECT_EQ(roles, c.roles);
    }
}

TEST_F(ChromeAutomationBackendTest, RefusesRepliesThatAreNotAWindow)
{
    // A window row needs exactly three elements, an id that is neither a list nor missing value,
    // and tab rows that are not missing value. The last rule is narrow: the previous test accepts
    // the string "none" there as a window without tabs.
    const QStringList replies = {
        QStringLiteral("{}"),
        QStringLiteral(R"({"7", 1})"),
        QStringLiteral(R"({"7", 1, {}, {}})"),
        QStringLiteral(R"({{"7"}, 1, {}})"),
        QStringLiteral(R"({missing value, 1, {}})"),
        QStringLiteral(R"({"7", 1, missing value})"),
        QStringLiteral(R"("7")"),
        QStringLiteral("true"),
    };
    m_processes.running = { QStringLiteral("chrome") };
    for (const QString &reply : replies) {
        SCOPED_TRACE(reply.toStdString());
        m_runner.reply(reply);
        try {
            backend().captureFrontWindow({});
            ADD_FAILURE() << "captured";
        } catch (const ChromeAutomationError &error) {
            EXPECT_EQ(error.kind(), ChromeAutomationError::Kind::noWindow);
            EXPECT_EQ(error.description(), QStringLiteral("В выбранном браузере нет открытых окон."));
        }
    }
}

TEST_F(ChromeAutomationBackendTest, CapturesAllWindowsInOrder)
{
    m_processes.running = { QStringLiteral("chrome") };
    m_runner.reply(QStringLiteral(R"({{"1", 1, {{"10", "A", "https://a.example/"}}}, missing value,
        {"2", 2, {{"20", "B", "https://b.example/"}, {"21", "C", "https://c.example/"}}}})"));
    const auto windows = backend().captureAllWindows();
    // The missing value between the two windows is skipped and their order is kept. The assertion
    // stops the test on a wrong count, since the lines below index into the list.
    ASSERT_EQ(windows.size(), 2);
    EXPECT_EQ(windows[0].windowID, QStringLiteral("1"));
    EXPECT_EQ(windows[1].title(), QStringLiteral("C"));
    // This capture takes no known tabs, so the role comes from the position alone: tab 20 is first
    // in its window and gets core, although tab 21 is the active one.
    EXPECT_EQ(windows[1].tabs[0].role, TabRole::core);

    // No window at all, and one broken window row among good ones.
    for (const QString &reply : { QStringLiteral("{}"), QStringLiteral(R"({{"1", 1, {}}, {"2", 1}})") }) {
        // Unlike a missing value, a row of the wrong length such as {"2", 1} makes the whole
        // capture fail, even though the row for window 1 before it is well formed.
        m_runner.reply(reply);
        try {
            backend().captureAllWindows();
            ADD_FAILURE() << "captured " << reply.toStdString();
        } catch (const ChromeAutomationError &error) {
            EXPECT_EQ(error.kind(), ChromeAutomationError::Kind::noWindow);
        }
    }
}

TEST_F(ChromeAutomationBackendTest, CapturesNeedTheBrowserRunning)
{
    // Chromium and Firefox run but Chrome does not, so a related browser must not pass for the
    // chosen one.
    m_processes.running = { QStringLiteral("chromium"), QStringLiteral("firefox") };
    const ChromeAutomationBackend chrome = backend(BrowserKind::chrome);
    const auto captures = {
        std::function<void()>([&] { chrome.captureAllWindows(); }),
        std::function<void()>([&] { chrome.captureFrontWindow({}); }),
        std::function<void()>([&] { chrome.captureWindow(QStringLiteral("1"), {}); }),
    };
    for (const auto &capture : captures) {
        try {
            capture();
            ADD_FAILURE() << "captured";
        } catch (const ChromeAutomationError &error) {
            EXPECT_EQ(error.description(), QStringLiteral("Выбранный браузер не запущен."));
        }
    }
    // In AppleScript, addressing an application can launch it, so the refusal has to come before
    // any script is sent.
    EXPECT_TRUE(m_runner.scripts.isEmpty());
}

TEST_F(ChromeAutomationBackendTest, ScriptFailuresCarryTheSystemMessage)
{
    m_processes.running = { QStringLiteral("brave") };
    const std::pair<std::optional<QString>, QString> cases[] = {
        { QStringLiteral("Приложение не отвечает."),
            QStringLiteral("Ошибка управления браузером: Приложение не отвечает.") },
        { std::nullopt, QStringLiteral("Ошибка управления браузером: Доступ к Apple Events запрещён.") },
        { QString(), QStringLiteral("Ошибка управления браузером: Доступ к Apple Events запрещён.") },
    };
    // A message from the system is appended to the prefix. An absent message and an empty one are
    // treated alike and give the default text about access to Apple Events.
    for (const auto &[message, description] : cases) {
        m_runner.fail(message);
        try {
            backend(BrowserKind::brave).captureFrontWindow({});
            ADD_FAILURE() << "captured";
        } catch (const ChromeAutomationError &error) {
            EXPECT_EQ(error.kind(), ChromeAutomationError::Kind::script);
            EXPECT_EQ(error.description(), description);
        }
    }
}

TEST_F(ChromeAutomationBackendTest, LinuxHasNoScriptingChannel)
{
    m_processes.running = { QStringLiteral("chrome") };
    LinuxScriptRunner linux;
    // Chrome is listed as running, and the tab has a native id and an ordinary address, so the
    // earlier checks pass and the error comes from the runner. Without the id, activate() would
    // open the address through the launcher and not fail.
    const ChromeAutomationBackend chrome(BrowserKind::chrome, &linux, &m_processes, &m_launcher, &m_clock);
    BrowserTab tab = knownTab(QStringLiteral("https://a.example/"), TabRole::session);
    tab.browserNativeID = QStringLiteral("5");
    const QString expected = QStringLiteral("Ошибка управления браузером: ") + LinuxScriptRunner::unavailableMessage();
    for (const auto &call :
        { std::function<void()>([&] { chrome.captureAllWindows(); }), std::function<void()>([&] { chrome.close(tab); }),
            std::function<void()>([&] { chrome.activate(tab); }) }) {
        try {
            call();
            ADD_FAILURE() << "succeeded";
        } catch (const ChromeAutomationError &error) {
            EXPECT_EQ(error.description(), expected);
        }
    }
}

TEST_F(ChromeAutomationBackendTest, CloseChecksTheTabBeforeAsking)
{
    struct Case {
        const char *name;
        std::optional<QString> nativeID;
        QString url;
        TabRole role;
        QString reply; // empty: no script may run
        QString error; // empty: success
    };
    const QString missingId
        = QStringLiteral("Ошибка управления браузером: Обновите текущее окно браузера перед закрытием вкладки.");
    const QString blocked = QStringLiteral("Операция заблокирована: защищённые и глобальные вкладки нельзя закрывать");
    const Case cases[] = {
        { "no id", std::nullopt, QStringLiteral("https://a.example/"), TabRole::session, {}, missingId },
        { "empty id", QString(), QStringLiteral("https://a.example/"), TabRole::session, {}, missingId },
        { "protected without id", std::nullopt, QStringLiteral("chrome://settings/"), TabRole::global, {}, missingId },
        { "protected", QStringLiteral("3"), QStringLiteral("chrome://settings/"), TabRole::session, {}, blocked },
        { "global", QStringLiteral("3"), QStringLiteral("https://a.example/"), TabRole::global, {}, blocked },
        { "gone", QStringLiteral("3"), QStringLiteral("https://a.example/"), TabRole::session, QStringLiteral("false"),
            QStringLiteral("Ошибка управления браузером: Этой вкладки уже нет в браузере.") },
        { "closed", QStringLiteral("3"), QStringLiteral("https://a.example/"), TabRole::temporary,
            QStringLiteral("true"), {} },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one runner, so its record is cleared for the count and scripts[0] below
        // to refer to the current case alone.
        m_runner.scripts.clear();
        BrowserTab tab = knownTab(c.url, c.role);
        tab.browserNativeID = c.nativeID;
        if (!c.reply.isEmpty())
            m_runner.reply(c.reply);
        QString error;
        try {
            backend(BrowserKind::edge).close(tab);
        } catch (const ChromeAutomationError &e) {
            error = e.description();
        } catch (const BrowserAdapterError &e) {
            error = e.description();
        }
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(m_runner.scripts.size(), c.reply.isEmpty() ? 0 : 1);
        if (!c.reply.isEmpty()) {
            EXPECT_EQ(m_runner.scripts[0], filled(closeExpected, QStringLiteral("Microsoft Edge"), "[[tabID]]", "3"));
        }
    }
}

TEST_F(ChromeAutomationBackendTest, ActivateFallsBackToOpeningTheAddress)
{
    BrowserTab tab = knownTab(QStringLiteral("https://a.example/page?x=1"), TabRole::core);
    // No native id is set, so the tab cannot be looked up in the browser, and its whole address,
    // query included, goes to the launcher as the single argument.
    backend().activate(tab);
    ASSERT_EQ(m_launcher.launches.size(), 1);
    EXPECT_EQ(m_launcher.launches[0].second, QStringList { tab.url });

    // Nothing that is not a whole address reaches the opener, where it would pass for a file or an option.
    for (const QString &url : { QStringLiteral("not a url"), QString(), QStringLiteral("--new-window"),
             QStringLiteral("Documents/notes.txt") }) {
        tab.url = url;
        try {
            backend().activate(tab);
            ADD_FAILURE() << "activated " << url.toStdString();
        } catch (const ChromeAutomationError &error) {
            EXPECT_EQ(
                error.description(), QStringLiteral("Ошибка управления браузером: У вкладки нет корректного URL."));
        }
    }
    EXPECT_TRUE(m_runner.scripts.isEmpty());

    // A tab the browser no longer has is no error.
    tab.browserNativeID = QStringLiteral("8");
    // The tab still has the address Documents/notes.txt from the loop, so activation by native id
    // does not need a valid one. The false reply does not fall back to the launcher either: the
    // count below is still 1, from the first activation.
    m_runner.reply(QStringLiteral("false"));
    backend().activate(tab);
    EXPECT_EQ(m_runner.scripts.value(0), filled(activateExpected, QStringLiteral("Google Chrome"), "[[tabID]]", "8"));
    EXPECT_EQ(m_launcher.launches.size(), 1);
}

} // namespace
