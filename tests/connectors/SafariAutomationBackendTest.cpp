/*
 * Checks how SafariAutomationBackend builds its AppleScript, reads the answers and refuses
 * requests, without a real Safari. Scripts go to a ScriptedRunner that records them and plays back
 * queued replies, while the process table, launcher and clock are test doubles as well. A tab is
 * addressed by a native id of the form "window:position" together with the address it was captured
 * with, since a position alone may point to another tab later. The expected scripts are kept as
 * templates whose placeholders are filled in per test, and errors are compared by their
 * user-visible text.
 */
#include "BrowserTestDoubles.h"

#include "connectors/BrowserAdapterError.h"
#include "connectors/ChromeAutomationError.h"
#include "connectors/SafariAutomationBackend.h"
#include "platform/Clock.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Quorvel;
using QuorvelTest::ScriptedRunner;

// This file's fixtures and cases, kept apart from the files a unity build compiles with it.
namespace SafariAutomationBackendTest {

namespace {

// The result is a list of windows, each holding its id, the position of its current tab and its
// tab rows; with no windows it is an empty list. The text is compared character by character, so
// the indentation inside the raw string is part of the expectation and must not be reformatted.
const QString captureAllExpected = QStringLiteral(R"(tell application "Safari"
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
end tell)");

// Returns one window's id, current position and rows directly, not wrapped in a list of windows as
// in the script for all windows.
const QString captureFrontExpected = QStringLiteral(R"(tell application "Safari"
    if (count of windows) is 0 then return {}
    set targetWindow to front window
    set tabRows to {}
    set tabIndex to 0
    repeat with browserTab in tabs of targetWindow
        set tabIndex to tabIndex + 1
        set end of tabRows to {(tabIndex as text), (name of browserTab as text), (URL of browserTab as text)}
    end repeat
    return {(id of targetWindow as text), (index of current tab of targetWindow), tabRows}
end tell)");

// The id is compared as text inside a quoted literal, which is why the value put in place of the
// marker has to be escaped. An unknown window gives the same empty list as a front capture with no
// windows.
const QString captureByIdExpected = QStringLiteral(R"(tell application "Safari"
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
end tell)");

// Each of the next two carries one line more than a plain position check: the tab at the position
// must still show the address it was captured with.
const QString closeExpected = QStringLiteral(R"(tell application "Safari"
    repeat with targetWindow in windows
        if (id of targetWindow as text) is "[[windowID]]" then
            if (count of tabs of targetWindow) is less than [[tabIndex]] then return false
            if (URL of tab [[tabIndex]] of targetWindow as text) is not "[[tabURL]]" then return false
            close tab [[tabIndex]] of targetWindow
            return true
        end if
    end repeat
    return false
end tell)");

// The count is checked first because asking for the address of a tab past the end would raise a
// script error instead of returning false. Both checks come before any change, so a refused call
// leaves Safari as it was. Selecting the tab is not enough: the window is moved to the front of
// Safari's windows, then Safari itself is brought forward.
const QString activateExpected = QStringLiteral(R"(tell application "Safari"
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
end tell)");

// Fills in a copy of the template. Values must already be escaped for AppleScript. The markers are
// replaced one after another, so a window id containing a later marker would be altered too; the
// address goes last and is not rescanned.
QString located(QString text, const QString &windowID, const QString &index, const QString &url)
{
    return text.replace(QStringLiteral("[[windowID]]"), windowID)
        .replace(QStringLiteral("[[tabIndex]]"), index)
        .replace(QStringLiteral("[[tabURL]]"), url);
}

// Each tab gets a fresh random id, so an equal id later on proves that the tab was carried over
// and not rebuilt. The default role, session, does not by itself block closing.
BrowserTab tabAt(const QString &nativeID, const QString &url, TabRole role = TabRole::session)
{
    BrowserTab tab;
    tab.id = QUuid::createUuid();
    tab.browserNativeID = nativeID;
    tab.url = url;
    tab.role = role;
    return tab;
}

// Runs the call and returns the description of either error type the backend is expected to throw,
// or an empty string when nothing was thrown. Other exception types pass through and fail the
// test.
QString errorOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const ChromeAutomationError &error) {
        return error.description();
    } catch (const BrowserAdapterError &error) {
        return error.description();
    }
    return {};
}

// GoogleTest creates a new fixture for each test, so recorded scripts and queued replies do not
// leak from one test into the next.
class SafariAutomationBackendTest : public testing::Test {
protected:
    // Each call builds a new backend over the same doubles. What a test observes between calls is
    // therefore held in the doubles, not in the backend. The backend receives pointers to fixture
    // members and must not outlive the fixture.
    SafariAutomationBackend backend()
    {
        return SafariAutomationBackend(&m_runner, &m_processes, &m_launcher, &m_clock);
    }

    ScriptedRunner m_runner;
    QuorvelTest::FixedProcessTable m_processes;
    QuorvelTest::RecordingLauncher m_launcher;
    ManualClock m_clock;
};

TEST_F(SafariAutomationBackendTest, ScriptTextsAreExact)
{
    EXPECT_EQ(SafariAutomationBackend::captureAllWindowsScript(), captureAllExpected);
    EXPECT_EQ(SafariAutomationBackend::captureFrontWindowScript(), captureFrontExpected);
    const std::pair<QString, QString> values[] = {
        { QStringLiteral("1234"), QStringLiteral("1234") },
        { QStringLiteral("w\"1\\"), QStringLiteral("w\\\"1\\\\") },
        { QStringLiteral("окно"), QStringLiteral("окно") },
        { QString(), QString() },
    };
    for (const auto &[raw, escaped] : values) {
        SCOPED_TRACE(raw.toStdString());
        // The copy is needed because replace() changes the string in place and the template is
        // const.
        EXPECT_EQ(SafariAutomationBackend::captureWindowScript(raw),
            QString(captureByIdExpected).replace(QStringLiteral("[[windowID]]"), escaped));
        const SafariAutomationBackend::TabLocation location { raw, 12 };
        // The address brings a quote of its own, so its escaping is tested even in the rows where
        // the window id needs none.
        const QString url = QStringLiteral("https://x.example/?q=\"") + raw;
        const QString escapedUrl = QStringLiteral("https://x.example/?q=\\\"") + escaped;
        EXPECT_EQ(SafariAutomationBackend::closeTabScript(location, url),
            located(closeExpected, escaped, QStringLiteral("12"), escapedUrl));
        EXPECT_EQ(SafariAutomationBackend::activateTabScript(location, url),
            located(activateExpected, escaped, QStringLiteral("12"), escapedUrl));
    }
}

TEST_F(SafariAutomationBackendTest, ParsesTabLocations)
{
    // The split is at the last colon, so "12:34:5" means window "12:34" and position 5, and an
    // empty window id is accepted. The position has to be a plain whole number from 1 up, as
    // AppleScript counts tabs from 1. Zero, negatives, a leading space and a number too large for
    // qint64 are all refused.
    const std::pair<QString, std::optional<std::pair<QString, qint64>>> cases[] = {
        { QStringLiteral("1234:3"), std::pair { QStringLiteral("1234"), qint64(3) } },
        { QStringLiteral("12:34:5"), std::pair { QStringLiteral("12:34"), qint64(5) } },
        { QStringLiteral(":1"), std::pair { QString(), qint64(1) } },
        { QStringLiteral("12:"), std::nullopt },
        { QStringLiteral("12:0"), std::nullopt },
        { QStringLiteral("12:-2"), std::nullopt },
        { QStringLiteral("12:x"), std::nullopt },
        { QStringLiteral("12: 3"), std::nullopt },
        { QStringLiteral("12:99999999999999999999"), std::nullopt },
        { QStringLiteral("1234"), std::nullopt },
        { QString(), std::nullopt },
    };
    for (const auto &[text, expected] : cases) {
        SCOPED_TRACE(text.toStdString());
        if (expected) {
            const auto location = SafariAutomationBackend::parseLocation(text);
            EXPECT_EQ(location.windowID, expected->first);
            EXPECT_EQ(location.index, expected->second);
        } else {
            // A bad id is reported with the same text as a bad snapshot from the browser.
            EXPECT_EQ(errorOf([&] { SafariAutomationBackend::parseLocation(text); }),
                QStringLiteral("Браузер вернул некорректный снимок вкладок."));
        }
    }
}

TEST_F(SafariAutomationBackendTest, RecapturedTabsKeepWhatTheUserSet)
{
    // The earlier record has a native id that does not occur in the new snapshot; what it shares
    // with the second row is the address. That makes the address the link by which its id, role,
    // pin and memory estimate must be found again.
    BrowserTab pinned = tabAt(QStringLiteral("old:9"), QStringLiteral("https://mail.example.com/"), TabRole::reference);
    pinned.isPinned = true;
    pinned.estimatedMemoryMB = 320;

    // The 2 marks the second tab as current. Its title is empty, which is why the snapshot's title
    // is expected to be the untitled placeholder.
    const auto snapshot = backend().parseSnapshot(*ScriptValue::parse(QStringLiteral(R"({"1234", 2, {
        {"1", "Главная", "https://start.example/"}, {"2", "", "https://mail.example.com/"},
        {"3", "Настройки", "about:preferences"}}})")),
        { pinned });

    // Stops the test before the indexing below could run past the end of the list.
    ASSERT_EQ(snapshot.tabs.size(), 3);
    EXPECT_EQ(snapshot.windowID, QStringLiteral("1234"));
    EXPECT_EQ(snapshot.title(), QStringLiteral("Без названия"));
    // Native ids are rebuilt from the new window id and position, so the carried-over tab changes
    // from "old:9" to "1234:2".
    const QStringList nativeIDs = { QStringLiteral("1234:1"), QStringLiteral("1234:2"), QStringLiteral("1234:3") };
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(snapshot.tabs[i].browserNativeID, nativeIDs[i]);
    EXPECT_EQ(snapshot.tabs[0].role, TabRole::core);
    EXPECT_TRUE(snapshot.tabs[0].isPinned);
    // The same id as before shows that this is the user's earlier tab. The reference role and the
    // 320 MB must come from that record, as the script rows hold just position, title and address.
    EXPECT_EQ(snapshot.tabs[1].id, pinned.id);
    EXPECT_EQ(snapshot.tabs[1].role, TabRole::reference);
    EXPECT_TRUE(snapshot.tabs[1].isPinned);
    EXPECT_EQ(snapshot.tabs[1].estimatedMemoryMB, 320);
    EXPECT_EQ(snapshot.tabs[2].role, TabRole::session);
    EXPECT_FALSE(snapshot.tabs[2].isPinned);
    // An about: address has no host to show, so a fixed label for local pages takes its place.
    EXPECT_EQ(snapshot.tabs[2].domain, QStringLiteral("Локальная страница"));
    // The backend reads the time from the fixture's clock, so it can be compared exactly and not
    // within a tolerance.
    EXPECT_EQ(snapshot.tabs[2].lastActiveAt, m_clock.now());
}

TEST_F(SafariAutomationBackendTest, CapturesNeedSafariRunning)
{
    // No Safari process exists on this system, whatever else runs.
    m_processes.running = { QStringLiteral("chrome"), QStringLiteral("firefox"), QStringLiteral("Safari") };
    // Even a process named "Safari" in the table must not make the backend report it as running.
    EXPECT_FALSE(backend().isRunning());
    // Each lambda has its own type, so they are wrapped in std::function to form one list.
    for (const auto &call : { std::function<void()>([&] { backend().captureAllWindows(); }),
             std::function<void()>([&] { backend().captureFrontWindow({}); }),
             std::function<void()>([&] { backend().captureWindow(QStringLiteral("1"), {}); }) })
        EXPECT_EQ(errorOf(call), QStringLiteral("Выбранный браузер не запущен."));
    // The refusal has to come before any script is sent, so the runner must have seen nothing.
    EXPECT_TRUE(m_runner.scripts.isEmpty());
}

TEST_F(SafariAutomationBackendTest, CloseAddressesTheTabByPositionAndAddress)
{
    const QString gone = QStringLiteral("Ошибка управления браузером: Этой вкладки уже нет в Safari.");
    const QString blocked = QStringLiteral("Операция заблокирована: защищённые и глобальные вкладки нельзя закрывать");
    struct Case {
        const char *name;
        std::optional<QString> nativeID;
        QString url;
        TabRole role;
        QString reply; // empty: no script may run
        QString error;
    };
    // The rows pin the order of checks: a missing id, then a malformed one, then protection, and
    // last the script. The malformed row is also global with an about: address, yet must report
    // the bad id. Protection follows from either the address or the role, as "about:blank" is
    // blocked even for a session tab. A reply of false turns into the error that the tab is gone.
    const Case cases[] = {
        { "no id", std::nullopt, QStringLiteral("https://a.example/"), TabRole::session, {},
            QStringLiteral("Ошибка управления браузером: Обновите текущее окно Safari перед изменением вкладки.") },
        { "empty id", QString(), QStringLiteral("https://a.example/"), TabRole::session, {},
            QStringLiteral("Браузер вернул некорректный снимок вкладок.") },
        { "malformed before protected", QStringLiteral("12"), QStringLiteral("about:blank"), TabRole::global, {},
            QStringLiteral("Браузер вернул некорректный снимок вкладок.") },
        { "protected", QStringLiteral("12:2"), QStringLiteral("about:blank"), TabRole::session, {}, blocked },
        { "global", QStringLiteral("12:2"), QStringLiteral("https://a.example/"), TabRole::global, {}, blocked },
        { "moved or gone", QStringLiteral("12:2"), QStringLiteral("https://a.example/"), TabRole::session,
            QStringLiteral("false"), gone },
        { "closed", QStringLiteral("12:34:2"), QStringLiteral("https://a.example/"), TabRole::session,
            QStringLiteral("true"), {} },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared per case so that the count below covers a single close. As a result, the script
        // examined after the loop belongs to the last row, which must remain the one with window
        // "12:34".
        m_runner.scripts.clear();
        // The helper takes a plain string, so the optional id is set afterwards to allow for a
        // missing one.
        BrowserTab tab = tabAt(QString(), c.url, c.role);
        tab.browserNativeID = c.nativeID;
        if (!c.reply.isEmpty())
            m_runner.reply(c.reply);
        EXPECT_EQ(errorOf([&] { backend().close(tab); }), c.error);
        // A false reply still counts as one script: the close is not tried a second time.
        EXPECT_EQ(m_runner.scripts.size(), c.reply.isEmpty() ? 0 : 1);
    }
    // value(0) gives an empty string when no script was recorded, so the comparison fails cleanly
    // instead of reading past the end.
    EXPECT_EQ(m_runner.scripts.value(0),
        located(closeExpected, QStringLiteral("12:34"), QStringLiteral("2"), QStringLiteral("https://a.example/")));
}

TEST_F(SafariAutomationBackendTest, ActivateByPositionOrByAddress)
{
    BrowserTab tab = tabAt(QStringLiteral("77:4"), QStringLiteral("https://a.example/"));
    m_runner.reply(QStringLiteral("true"));
    EXPECT_EQ(errorOf([&] { backend().activate(tab); }), QString());
    EXPECT_EQ(m_runner.scripts.value(0),
        located(activateExpected, QStringLiteral("77"), QStringLiteral("4"), QStringLiteral("https://a.example/")));
    // The script's false means the position or address no longer matches, and activation reports
    // it with the same text as closing does.
    m_runner.reply(QStringLiteral("false"));
    EXPECT_EQ(errorOf([&] { backend().activate(tab); }),
        QStringLiteral("Ошибка управления браузером: Этой вкладки уже нет в Safari."));

    // An id that does not parse falls back to the address, which needs Safari installed.
    tab.browserNativeID = QStringLiteral("77");
    EXPECT_EQ(errorOf([&] { backend().activate(tab); }), QStringLiteral("Выбранный браузер не запущен."));
    // With a broken address the complaint is about the address and not about Safari, so in the
    // fallback the address is checked first.
    tab.url = QStringLiteral("not a url");
    EXPECT_EQ(errorOf([&] { backend().activate(tab); }),
        QStringLiteral("Ошибка управления браузером: У вкладки нет корректного URL."));
    // The two scripts are from the activations by position; neither attempt through the address
    // may run a script or, as checked next, launch anything.
    EXPECT_EQ(m_runner.scripts.size(), 2);
    EXPECT_TRUE(m_launcher.launches.isEmpty());
}

} // namespace

} // namespace SafariAutomationBackendTest
