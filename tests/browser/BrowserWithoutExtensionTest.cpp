// The switch while the browser is closed: no extension is connected, so Quorvel starts the
// browser ("chromium --new-window <pages>", here the test's wrapper) and records the switch.

#include "BrowserScenario.h"

#include "platform/XdgPaths.h"

#include <QFile>
#include <QTest>

using namespace Quorvel;
using namespace QuorvelTest;

TEST_F(BrowserScenario, WithTheBrowserClosedTheSwitchStartsItAndShowsTheMode)
{
    const WorkMode work = mode(QStringLiteral("Работа"), { tab(QStringLiteral("mail")), tab(QStringLiteral("docs")) });
    const WorkMode reading
        = mode(QStringLiteral("Чтение"), { tab(QStringLiteral("news")), tab(QStringLiteral("board")) });
    writeLibrary({ work, reading }, work.id);
    ASSERT_TRUE(quorvel->start());

    askToSwitch(reading.id);
    ASSERT_TRUE(browser.attach()) << "the browser was not started: " << qPrintable(browser.lastError());
    EXPECT_TRUE(waitForWindow(urls(reading.tabs)));
    const std::optional<PersistedState> after
        = waitForLibrary([&](const PersistedState &state) { return switchedTo(state, reading.id); });
    ASSERT_TRUE(after);
    EXPECT_EQ(urls(modeIn(*after, reading.id)->tabs), urls(reading.tabs));
    EXPECT_EQ(urls(modeIn(*after, work.id)->tabs), urls(work.tabs));
}

// A browser that exits at once has opened nothing: the switch fails and is not recorded, and the
// next one, to a browser that starts, is.
TEST_F(BrowserScenario, ABrowserThatExitsAtOnceFailsTheSwitchAndTheModeStays)
{
    const WorkMode work = mode(QStringLiteral("Работа"), { tab(QStringLiteral("mail")), tab(QStringLiteral("docs")) });
    const WorkMode reading
        = mode(QStringLiteral("Чтение"), { tab(QStringLiteral("news")), tab(QStringLiteral("board")) });
    const WorkMode study = mode(QStringLiteral("Учёба"), { tab(QStringLiteral("course")) });
    writeLibrary({ work, reading, study }, work.id);
    const QString wrapper = binFolder() + QStringLiteral("/chromium");
    ASSERT_TRUE(ChromiumProcess::writeWrapper(wrapper, 21));
    ASSERT_TRUE(quorvel->start());

    askToSwitch(reading.id);
    // The next request waits until that switch has ended; this one finds a browser that starts.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(wrapper + QStringLiteral(".started")); }, 30000));
    ASSERT_TRUE(ChromiumProcess::writeWrapper(wrapper));
    askToSwitch(study.id);
    ASSERT_TRUE(browser.attach()) << qPrintable(browser.lastError());
    const std::optional<PersistedState> after
        = waitForLibrary([&](const PersistedState &state) { return switchedTo(state, study.id); });
    ASSERT_TRUE(after);
    EXPECT_TRUE(waitForWindow(urls(study.tabs)));
    EXPECT_TRUE(std::none_of(after->history.cbegin() + 1, after->history.cend(),
        [](const HistoryEvent &event) { return event.kind == HistoryEventKind::switchMode; }))
        << "the switch to a browser that exited was recorded";
    ASSERT_FALSE(after->snapshots.isEmpty());
    EXPECT_EQ(after->snapshots.front().modeID, work.id);
}
