// Mode switches as a user makes them, in a real browser with the connector extension.

#include "BrowserScenario.h"

#include <QTest>

using namespace Quorvel;
using namespace QuorvelTest;

class BrowserSwitch : public BrowserInEach {
protected:
    void SetUp() override
    {
        BrowserInEach::SetUp();
        work = mode(QStringLiteral("Работа"), { tab(QStringLiteral("mail")), tab(QStringLiteral("docs")) });
        reading = mode(QStringLiteral("Чтение"), { tab(QStringLiteral("news")), tab(QStringLiteral("board")) });
        study = mode(QStringLiteral("Учёба"), { tab(QStringLiteral("course")) });
    }

    WorkMode work;
    WorkMode reading;
    WorkMode study;
};

INSTANTIATE_TEST_SUITE_P(, BrowserSwitch, eachBrowser(), browserName);

TEST_P(BrowserSwitch, ThereAndBackWithATabAddedByHandKeepsBothModesAsTheBrowserShowedThem)
{
    writeLibrary({ work, reading }, work.id);
    ASSERT_TRUE(startBrowserAndQuorvel(urls(work.tabs)));
    ASSERT_TRUE(switchAndWait(reading));

    // The user opens a page of their own in the mode's window.
    const std::optional<ShownWindow> window = onlyWindow();
    ASSERT_TRUE(window);
    ASSERT_TRUE(browser.openTab(window->id, pages.url(QStringLiteral("code")))) << qPrintable(browser.lastError());
    const QStringList readingNow = urls(reading.tabs) << pages.url(QStringLiteral("code"));
    ASSERT_TRUE(waitForWindow(readingNow));

    const std::optional<PersistedState> back = switchAndWait(work);
    ASSERT_TRUE(back);
    EXPECT_EQ(urls(modeIn(*back, work.id)->tabs), urls(work.tabs));
    EXPECT_EQ(urls(modeIn(*back, reading.id)->tabs), readingNow);
    // Each switch kept what it left as a snapshot, the latest first.
    ASSERT_GE(back->snapshots.size(), 2);
    EXPECT_EQ(back->snapshots[0].modeID, reading.id);
    EXPECT_EQ(urls(back->snapshots[0].tabs), readingNow);
    EXPECT_EQ(back->snapshots[1].modeID, work.id);
    EXPECT_EQ(urls(back->snapshots[1].tabs), urls(work.tabs));
    EXPECT_EQ(back->history[0].snapshotID, back->snapshots[0].id);
}

// The browser was quit and started again on a page of its own: the tabs of the earlier run still
// belong to the mode that is left.
TEST_P(BrowserSwitch, AfterTheBrowserStartedAgainTheModeLeftKeepsItsTabs)
{
    writeLibrary({ work, reading }, work.id);
    ASSERT_TRUE(startBrowserAndQuorvel(urls(work.tabs)));
    ASSERT_TRUE(switchAndWait(reading));

    // Night: the browser is quit; in the morning it starts with its start page.
    const int connections = quorvel->extensionConnections();
    browser.quit();
    ASSERT_TRUE(startBrowser({ pages.url(QStringLiteral("news")) }));
    ASSERT_TRUE(quorvel->waitForExtension(connections));

    const std::optional<PersistedState> after = switchAndWait(work);
    ASSERT_TRUE(after);
    EXPECT_EQ(sorted(urls(modeIn(*after, reading.id)->tabs)), sorted(urls(reading.tabs)));
    EXPECT_EQ(urls(modeIn(*after, work.id)->tabs), urls(work.tabs));
}

// The browser goes away while it still loads a page of the plan; started again, the application's
// recovery settles the open transaction: the source mode is back and the library never moved.
TEST_P(BrowserSwitch, ABrowserThatCrashesHalfWayIsSettledWhenItComesBack)
{
    writeLibrary({ work, reading }, work.id);
    ASSERT_TRUE(startBrowserAndQuorvel(urls(work.tabs)));
    const PersistedState before = library();

    pages.hold(QStringLiteral("board"));
    askToSwitch(reading.id);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pages.heldRequests() > 0; }, 30000));
    const int connections = quorvel->extensionConnections();
    browser.crash();
    pages.release();

    const PersistedState meanwhile = library();
    EXPECT_EQ(meanwhile.activeModeID, work.id);
    EXPECT_EQ(urls(modeIn(meanwhile, work.id)->tabs), urls(work.tabs));
    EXPECT_EQ(urls(modeIn(meanwhile, reading.id)->tabs), urls(reading.tabs));

    // The user starts the browser again; it opens its new-tab page.
    ASSERT_TRUE(startBrowser({}));
    ASSERT_TRUE(quorvel->waitForExtension(connections));
    const std::optional<PersistedState> settled = waitForLibrary([&](const PersistedState &state) {
        return !state.history.isEmpty() && state.history.front().kind == HistoryEventKind::connectorError;
    });
    ASSERT_TRUE(settled) << "no recovery was recorded";
    EXPECT_EQ(settled->history.front().title, QStringLiteral("Соединение с браузером восстановлено"));
    EXPECT_TRUE(waitForSettledBrowser());
    EXPECT_TRUE(waitForWindow(urls(work.tabs), NewTabPage::ignored));
    EXPECT_EQ(settled->activeModeID, work.id);
    EXPECT_EQ(urls(modeIn(*settled, work.id)->tabs), urls(work.tabs));
    EXPECT_EQ(urls(modeIn(*settled, reading.id)->tabs), urls(reading.tabs));
    EXPECT_EQ(settled->snapshots, before.snapshots);
}

// A second request while a switch waits for the browser is carried out after it, never inside it.
TEST_P(BrowserSwitch, AnIntentDuringASwitchIsCarriedOutAfterIt)
{
    writeLibrary({ work, reading, study }, work.id);
    ASSERT_TRUE(startBrowserAndQuorvel(urls(work.tabs)));

    pages.hold(QStringLiteral("board"));
    askToSwitch(reading.id);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pages.heldRequests() > 0; }, 30000));
    askToSwitch(study.id);
    pages.release();

    const std::optional<PersistedState> after
        = waitForLibrary([&](const PersistedState &state) { return switchedTo(state, study.id); });
    ASSERT_TRUE(after);
    EXPECT_TRUE(waitForWindow(urls(study.tabs)));
    ASSERT_GE(after->history.size(), 2);
    EXPECT_EQ(after->history[1].kind, HistoryEventKind::switchMode);
    EXPECT_EQ(after->history[1].title, QStringLiteral("Переключение на «Чтение»"));
    EXPECT_EQ(urls(modeIn(*after, work.id)->tabs), urls(work.tabs));
    EXPECT_EQ(urls(modeIn(*after, reading.id)->tabs), urls(reading.tabs));
    EXPECT_EQ(urls(modeIn(*after, study.id)->tabs), urls(study.tabs));
}
