// Undo of a switch, pressed as the user presses it: Ctrl+Alt+Z in Quorvel's window on a desktop.

#include "BrowserScenario.h"


using namespace Quorvel;
using namespace QuorvelTest;

TEST_F(BrowserScenario, UndoRightAfterASwitchTakesTheBrowserBack)
{
    const WorkMode work = mode(QStringLiteral("Работа"), { tab(QStringLiteral("mail")), tab(QStringLiteral("docs")) });
    const WorkMode reading
        = mode(QStringLiteral("Чтение"), { tab(QStringLiteral("news")), tab(QStringLiteral("board")) });
    writeLibrary({ work, reading }, work.id);
    ASSERT_TRUE(startBrowserAndQuorvel(urls(work.tabs)));
    const std::optional<PersistedState> switched = switchAndWait(reading);
    ASSERT_TRUE(switched);
    // A copy of the whole record, since the library is read anew after the undo and this event is
    // searched for there by value.
    const HistoryEvent theSwitch = switched->history.front();
    ASSERT_TRUE(theSwitch.snapshotID);

    // One xdotool call does it in order: search with --sync blocks until a visible window named
    // exactly "Quorvel" exists, windowactivate --sync until it has the focus, and then the key
    // goes to the focused window. Without the second --sync the keys could land in the browser.
    const std::optional<QString> pressed = desktop().run(QStringLiteral("xdotool"),
        { QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
            QStringLiteral("^Quorvel$"), QStringLiteral("windowactivate"), QStringLiteral("--sync"),
            QStringLiteral("key"), QStringLiteral("ctrl+alt+z") },
        30000);
    ASSERT_TRUE(pressed) << "Quorvel's window was not found";

    // The wait looks at the active mode alone, so a missing history record fails in the
    // expectations below and not as a timeout here.
    const std::optional<PersistedState> undone
        = waitForLibrary([&](const PersistedState &state) { return state.activeModeID == work.id; });
    ASSERT_TRUE(undone);
    EXPECT_TRUE(waitForWindow(urls(work.tabs)));
    EXPECT_EQ(urls(modeIn(*undone, work.id)->tabs), urls(work.tabs));
    EXPECT_EQ(urls(modeIn(*undone, reading.id)->tabs), urls(reading.tabs));
    // History keeps the switch and tells of the way back after it; the safety snapshot stays.
    const auto kept = std::find(undone->history.cbegin(), undone->history.cend(), theSwitch);
    ASSERT_NE(kept, undone->history.cend()) << "the switch's record is gone";
    // History runs newest first: a switch still at the front would mean that the undo added no
    // event of its own.
    EXPECT_NE(kept, undone->history.cbegin()) << "the way back is not recorded";
    EXPECT_TRUE(std::any_of(undone->snapshots.cbegin(), undone->snapshots.cend(),
        [&](const Snapshot &shot) { return shot.id == *theSwitch.snapshotID; }));
}
