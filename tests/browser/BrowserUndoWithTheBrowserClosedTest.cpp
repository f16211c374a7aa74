// Undo of a switch after the browser was closed, and cannot be started again: the library goes
// back all the same, and the next undo takes back the edit made before the switch.

#include "BrowserScenario.h"

#include <QFile>
#include <QTest>

using namespace Quorvel;
using namespace QuorvelTest;

namespace {

// Ctrl+Alt+Z in Quorvel's window; the pointer goes to the desktop's corner first, so that no row
// under it takes the highlight.
bool pressUndo(X11Session &desktop)
{
    return desktop
        .run(QStringLiteral("xdotool"),
            { QStringLiteral("mousemove"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("search"),
                QStringLiteral("--sync"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                QStringLiteral("^Quorvel$"), QStringLiteral("windowactivate"), QStringLiteral("--sync"),
                QStringLiteral("key"), QStringLiteral("ctrl+alt+z") },
            30000)
        .has_value();
}

} // namespace

TEST_F(BrowserScenario, UndoAfterTheBrowserClosedTakesTheLibraryBackAndTheNextUndoGoesFurther)
{
    const WorkMode work = mode(QStringLiteral("Работа"), { tab(QStringLiteral("mail")), tab(QStringLiteral("docs")) });
    const WorkMode reading
        = mode(QStringLiteral("Чтение"), { tab(QStringLiteral("news")), tab(QStringLiteral("board")) });
    writeLibrary({ work, reading }, work.id);
    ASSERT_TRUE(leaveQuorvelOnTheSession());
    ASSERT_TRUE(startBrowserAndQuorvel(urls(work.tabs)));
    ASSERT_TRUE(switchAndWait(reading));

    // The edit before the switch: the second tab of the session screen put to sleep (six filter
    // chips and the capture button come before the rows, four controls to a row, sleep second).
    QStringList sleepKeys { QStringLiteral("key"), QStringLiteral("ctrl+k"), QStringLiteral("Escape") };
    for (int at = 0; at < 7 + 4 + 2; ++at)
        sleepKeys.append(QStringLiteral("Tab"));
    sleepKeys.append(QStringLiteral("space"));
    ASSERT_TRUE(desktop()
                    .run(QStringLiteral("xdotool"),
                        QStringList { QStringLiteral("mousemove"), QStringLiteral("0"), QStringLiteral("0"),
                            QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
                            QStringLiteral("--name"), QStringLiteral("^Quorvel$"), QStringLiteral("windowactivate"),
                            QStringLiteral("--sync") }
                            + sleepKeys,
                        30000)
                    .has_value());
    ASSERT_TRUE(waitForLibrary(
        [&](const PersistedState &state) { return modeIn(state, reading.id)->tabs[1].isSleeping; }, 15000))
        << "the tab was not put to sleep";

    const std::optional<PersistedState> switched = switchAndWait(work);
    ASSERT_TRUE(switched);
    const HistoryEvent theSwitch = switched->history.front();
    ASSERT_TRUE(theSwitch.snapshotID);

    // The browser is closed, and its program now exits at once: undo cannot show the mode.
    browser.quit();
    ASSERT_TRUE(ChromiumProcess::writeWrapper(binFolder() + QStringLiteral("/chromium"), 21));
    ASSERT_TRUE(pressUndo(desktop()));
    const std::optional<PersistedState> undone
        = waitForLibrary([&](const PersistedState &state) { return state.activeModeID == reading.id; });
    ASSERT_TRUE(undone) << "the library stayed on the mode the undo left";
    EXPECT_TRUE(QFile::exists(binFolder() + QStringLiteral("/chromium.started"))) << "the browser was not tried";
    EXPECT_EQ(urls(modeIn(*undone, reading.id)->tabs), urls(reading.tabs));
    EXPECT_TRUE(modeIn(*undone, reading.id)->tabs[1].isSleeping);
    // History keeps the switch and records the way back after it; the snapshot stays.
    ASSERT_GE(undone->history.size(), 2);
    EXPECT_EQ(undone->history[1], theSwitch);
    EXPECT_EQ(undone->history[0].kind, HistoryEventKind::switchMode);
    EXPECT_TRUE(std::any_of(undone->snapshots.cbegin(), undone->snapshots.cend(),
        [&](const Snapshot &shot) { return shot.id == *theSwitch.snapshotID; }));

    // The next undo takes back the sleep, not the same switch once more.
    ASSERT_TRUE(pressUndo(desktop()));
    const std::optional<PersistedState> further = waitForLibrary(
        [&](const PersistedState &state) { return !modeIn(state, reading.id)->tabs[1].isSleeping; }, 15000);
    ASSERT_TRUE(further) << "the second undo did not take back the edit before the switch";
    EXPECT_EQ(further->activeModeID, reading.id);
}
