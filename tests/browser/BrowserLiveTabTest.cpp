// A tab of the mode the browser shows, put to sleep, brought to the front and closed from Quorvel's
// window, by keys as the user presses them on the desktop.

#include "BrowserScenario.h"

#include <QTest>

#include <algorithm>

using namespace Quorvel;
using namespace QuorvelTest;

namespace {

QStringList repeated(const QString &key, int times)
{
    QStringList keys;
    for (int at = 0; at < times; ++at)
        keys.append(key);
    return keys;
}

} // namespace

class BrowserLiveTab : public BrowserScenario {
protected:
    // Brings Quorvel's window to the front and runs the xdotool commands there. The pointer goes to
    // the desktop's corner first: a row of the palette under it would take the highlight.
    bool inQuorvel(const QStringList &commands)
    {
        const QStringList arguments = QStringList { QStringLiteral("mousemove"), QStringLiteral("0"),
            QStringLiteral("0"), QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
            QStringLiteral("--name"), QStringLiteral("^Quorvel$"), QStringLiteral("windowactivate"),
            QStringLiteral("--sync") }
            + commands;
        return desktop().run(QStringLiteral("xdotool"), arguments, 30000).has_value();
    }

    // The keys that leave the focus on the screen itself: the palette gives it back as it closes.
    static QStringList fromTheScreen(int tabs)
    {
        QStringList keys { QStringLiteral("key"), QStringLiteral("ctrl+k"), QStringLiteral("Escape") };
        keys += repeated(QStringLiteral("Tab"), tabs);
        return keys;
    }
};

// The session screen lists the mode's tabs in their order. Before the rows come six filter chips
// (every role, then each of the five) and the button that saves the browser's window; each row
// holds four controls: role, sleep, open and more.
TEST_F(BrowserLiveTab, SleepFrontAndCloseReachTheBrowserTabsOfTheMode)
{
    const WorkMode work = mode(QStringLiteral("Работа"), { tab(QStringLiteral("mail")) });
    const WorkMode reading = mode(QStringLiteral("Чтение"),
        { tab(QStringLiteral("news")), tab(QStringLiteral("board")), tab(QStringLiteral("code")) });
    const QString news = reading.tabs[0].url;
    const QString board = reading.tabs[1].url;
    const QString code = reading.tabs[2].url;
    writeLibrary({ work, reading }, work.id);
    // The user left Quorvel on the current session.
    ASSERT_TRUE(leaveQuorvelOnTheSession());
    ASSERT_TRUE(startBrowserAndQuorvel(urls(work.tabs)));
    const std::optional<PersistedState> switched = switchAndWait(reading);
    ASSERT_TRUE(switched);
    ASSERT_TRUE(std::all_of(modeIn(*switched, reading.id)->tabs.cbegin(), modeIn(*switched, reading.id)->tabs.cend(),
        [](const BrowserTab &held) { return held.browserNativeID.has_value(); }))
        << "the switch did not remember the browser's tabs";

    // Sleep on the second row.
    ASSERT_TRUE(inQuorvel(fromTheScreen(7 + 4 + 2) << QStringLiteral("space")));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const std::optional<ShownTab> shown = shownTab(board);
            return shown && shown->discarded;
        },
        15000))
        << "the browser did not discard the tab";
    const std::optional<PersistedState> slept = waitForLibrary(
        [&](const PersistedState &state) {
            const WorkMode *held = modeIn(state, reading.id);
            return held && held->tabs.size() == 3 && held->tabs[1].isSleeping;
        },
        15000);
    ASSERT_TRUE(slept) << "the library does not hold the tab as sleeping";
    EXPECT_FALSE(modeIn(*slept, reading.id)->tabs[0].isSleeping);

    // The palette finds the tab by its title and brings it to the front.
    ASSERT_TRUE(inQuorvel({ QStringLiteral("key"), QStringLiteral("ctrl+k"), QStringLiteral("c"), QStringLiteral("o"),
        QStringLiteral("d"), QStringLiteral("e"), QStringLiteral("Return") }));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const std::optional<ShownTab> shown = shownTab(code);
            return shown && shown->active;
        },
        15000))
        << "the browser did not bring the tab to the front";

    // "Закрыть", the last item of the sleeping tab's menu. The browser gave the tab another id as it
    // discarded it; the one Quorvel remembers still names it.
    ASSERT_TRUE(inQuorvel(
        fromTheScreen(7 + 4 + 4) << QStringLiteral("Return") << QStringLiteral("Up") << QStringLiteral("Return")));
    EXPECT_TRUE(waitForWindow({ news, code }));
    const std::optional<PersistedState> closed = waitForLibrary(
        [&](const PersistedState &state) {
            return urls(modeIn(state, reading.id)->tabs) == QStringList { news, code };
        },
        15000);
    ASSERT_TRUE(closed) << "the mode still holds the closed tab";
    // The close can be taken back: the mode as it was is kept beside the record.
    ASSERT_FALSE(closed->history.isEmpty());
    EXPECT_EQ(closed->history.front().kind, HistoryEventKind::closedTabs);
    ASSERT_FALSE(closed->snapshots.isEmpty());
    EXPECT_EQ(closed->history.front().snapshotID, closed->snapshots.front().id);
    EXPECT_EQ(urls(closed->snapshots.front().tabs), (QStringList { news, board, code }));
    EXPECT_EQ(closed->history.front().detail, reading.tabs[1].title);
}
