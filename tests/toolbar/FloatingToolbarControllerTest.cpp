/*
 * Drives the toolbar controller through a fixture that supplies preferences, a store, a panel and
 * a window system whose front window and pointer the tests set by hand. A test usually prepares
 * that state, calls start(), lets time pass with advance(), and then compares the controller's own
 * view with what the panel shows. Changing the front window or the compositor announces nothing by
 * itself, so a test emits the matching signal afterwards, or leaves it out on purpose. Value
 * tables cover placement, hide delay and motion; the single tests cover sequences such as a reveal
 * that interrupts a hide.
 */
#include "ToolbarFixture.h"

#include "core/connections/StoreConnections.h"
#include "core/edits/ModeEdits.h"
#include "platform/ProcessLauncher.h"
#include "ui/toolbar/ToolbarSettings.h"

#include <QCoreApplication>
#include <QFile>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <signal.h>

using namespace Quorvel;
using namespace QuorvelTest;

namespace {

// Target frames are fractional at scales other than 1, so they are compared within 0.01 instead of
// exactly: 64 high at scale 1.15 is 73.6.
void expectFrame(const QRectF &actual, const QRectF &expected)
{
    EXPECT_NEAR(actual.x(), expected.x(), 0.01);
    EXPECT_NEAR(actual.y(), expected.y(), 0.01);
    EXPECT_NEAR(actual.width(), expected.width(), 0.01);
    EXPECT_NEAR(actual.height(), expected.height(), 0.01);
}

// One row of the placement table: what is set up before the controller starts, how long to wait
// after that, and what must be true then. Rows leave out the last two fields to get an ordinary
// Chrome window.
struct PlacementCase {
    const char *name;
    int modes;
    QList<std::pair<QString, QString>> stored; // as the preferences file holds them
    QRect window;
    QPoint pointer;
    // Counted from the controller's start, with the pointer already in place. Rows that expect no
    // reveal mostly wait 1000, far beyond the default delay of 40.
    int waitMs;
    bool revealed;
    QRectF target; // empty: the window is not followed
    WindowClass windowClass = { QStringLiteral("google-chrome"), QStringLiteral("Google-chrome") };
    bool fullscreen = false;
};

// Its bottom edge is at y = 800, its right edge at x = 1200 and its centre at x = 700; the pointer
// positions and frames in this file are worked out from these.
const QRect standard(200, 100, 1000, 700);
// Centred, 700 − 660 / 2 = 370, and 10 above the bottom edge, 800 − 10 − 64 = 726.
const QRectF threeModes(370, 726, 660, 64);

// Rows come in pairs around a limit where the limit itself is the point. The strip reaches 2 below
// the window, so a distance of 5, raised to 8, gives 10 rows: 792 is in and 791 is out. A distance
// of 100 is cut to 80 and gives 82: 720 is in and 719 is out. Scale 1.15 turns 780 × 64 into 897 ×
// 73.6, placed at 700 − 448.5 = 251.5 and 800 − 10 − 73.6 = 716.4. In a window 500 wide the panel
// keeps 12 free on either side: 476 wide from x = 212.
const PlacementCase placementCases[] = {
    { "pointer at 771 reveals after the delay", 3, {}, standard, { 700, 771 }, 40, true, threeModes },
    { "not before the delay", 3, {}, standard, { 700, 771 }, 39, false, threeModes },
    { "pointer at 769 is above the strip", 3, {}, standard, { 700, 769 }, 1000, false, threeModes },
    { "the strip ends 2 below the window", 3, {}, standard, { 700, 801 }, 40, true, threeModes },
    { "3 below the window is outside", 3, {}, standard, { 700, 802 }, 1000, false, threeModes },
    { "right of the window is outside", 3, {}, standard, { 1200, 780 }, 1000, false, threeModes },
    { "no modes: 660", 0, { { "toolbarPinned", "true" } }, standard, { 0, 0 }, 40, true, threeModes },
    { "4 modes: 710", 4, {}, standard, { 700, 780 }, 40, true, { 345, 726, 710, 64 } },
    { "5 modes: 780", 5, {}, standard, { 700, 780 }, 40, true, { 310, 726, 780, 64 } },
    { "7 modes at scale 1.15: 897 × 73.6", 7, { { "toolbarScale", "1.15" } }, standard, { 700, 780 }, 40, true,
        { 251.5, 716.4, 897, 73.6 } },
    { "scale 0 sizes the panel at 1.0", 3, { { "toolbarScale", "0" } }, standard, { 700, 780 }, 40, true, threeModes },
    { "scale nan sizes the panel at 1.0", 3, { { "toolbarScale", "nan" } }, standard, { 700, 780 }, 40, true,
        threeModes },
    { "a window 500 wide gets a panel 476 wide", 3, {}, { 200, 100, 500, 400 }, { 300, 480 }, 40, true,
        { 212, 426, 476, 64 } },
    { "a window 420 wide is never followed", 3, { { "toolbarPinned", "true" } }, { 200, 100, 420, 700 }, { 300, 780 },
        1000, false, {} },
    { "a window 300 high is never followed", 3, { { "toolbarPinned", "true" } }, { 200, 100, 1000, 300 }, { 300, 390 },
        1000, false, {} },
    { "compact: 56 × 56, 10 above the edge, centred", 3, { { "toolbarCompact", "true" } }, standard, { 700, 780 }, 40,
        true, { 672, 734, 56, 56 } },
    { "reveal distance 5: a strip of 10 (in)", 3, { { "toolbarRevealDistance", "5" } }, standard, { 700, 792 }, 40,
        true, threeModes },
    { "reveal distance 5: a strip of 10 (out)", 3, { { "toolbarRevealDistance", "5" } }, standard, { 700, 791 }, 1000,
        false, threeModes },
    { "reveal distance 100: a strip of 82 (in)", 3, { { "toolbarRevealDistance", "100" } }, standard, { 700, 720 }, 40,
        true, threeModes },
    { "reveal distance 100: a strip of 82 (out)", 3, { { "toolbarRevealDistance", "100" } }, standard, { 700, 719 },
        1000, false, threeModes },
    { "reveal distance nan counts as 0, then 8 (in)", 3, { { "toolbarRevealDistance", "nan" } }, standard, { 700, 792 },
        40, true, threeModes },
    { "reveal distance nan counts as 0, then 8 (out)", 3, { { "toolbarRevealDistance", "nan" } }, standard,
        { 700, 791 }, 1000, false, threeModes },
    { "reveal delay 0 reveals in the same update", 3, { { "toolbarRevealDelay", "0" } }, standard, { 700, 780 }, 0,
        true, threeModes },
    { "a negative reveal delay reveals at once", 3, { { "toolbarRevealDelay", "-1" } }, standard, { 700, 780 }, 0, true,
        threeModes },
    { "reveal delay nan counts as 0", 3, { { "toolbarRevealDelay", "nan" } }, standard, { 700, 780 }, 0, true,
        threeModes },
    { "reveal delay 2 waits 0.6 s (before)", 3, { { "toolbarRevealDelay", "2" } }, standard, { 700, 780 }, 599, false,
        threeModes },
    { "reveal delay 2 waits 0.6 s (after)", 3, { { "toolbarRevealDelay", "2" } }, standard, { 700, 780 }, 600, true,
        threeModes },
    { "pinned reveals wherever the pointer is", 3, { { "toolbarPinned", "true" } }, standard, { 0, 0 }, 40, true,
        threeModes },
    { "onboarding not finished", 3, { { "onboardingVersion", "1" }, { "toolbarPinned", "true" } }, standard,
        { 700, 780 }, 1000, false, {} },
    { "toolbar disabled", 3, { { "toolbarEnabled", "false" }, { "toolbarPinned", "true" } }, standard, { 700, 780 },
        1000, false, {} },
    { "toolbarEnabled unreadable counts as enabled", 3, { { "toolbarEnabled", "maybe" } }, standard, { 700, 780 }, 40,
        true, threeModes },
    { "management paused", 3, { { "managementPaused", "true" }, { "toolbarPinned", "true" } }, standard, { 700, 780 },
        1000, false, {} },
    { "no browser in front", 3, { { "toolbarPinned", "true" } }, standard, { 700, 780 }, 1000, false, {},
        { QStringLiteral("xterm"), QStringLiteral("XTerm") } },
    { "a Firefox window qualifies like the others", 3, {}, standard, { 700, 780 }, 40, true, threeModes,
        { QStringLiteral("Navigator"), QStringLiteral("firefox") } },
    { "full screen hidden when asked", 3, { { "toolbarShowInFullscreen", "false" }, { "toolbarPinned", "true" } },
        standard, { 700, 780 }, 1000, false, {}, { QStringLiteral("google-chrome"), QStringLiteral("Google-chrome") },
        true },
    { "full screen shown by default", 3, { { "toolbarPinned", "true" } }, standard, { 700, 780 }, 40, true, threeModes,
        { QStringLiteral("google-chrome"), QStringLiteral("Google-chrome") }, true },
    { "a window covering a screen counts as full screen", 3,
        { { "toolbarShowInFullscreen", "false" }, { "toolbarPinned", "true" } }, { 1, 2, 1596, 996 }, { 700, 990 },
        1000, false, {} },
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// PlacementCase. Without it a failing row would be printed as raw bytes.
void PrintTo(const PlacementCase &row, std::ostream *out)
{
    *out << row.name;
}

class ToolbarPlacement : public testing::TestWithParam<PlacementCase> { };

} // namespace

TEST_P(ToolbarPlacement, FollowsTheRules)
{
    const PlacementCase &row = GetParam();
    // The mode count goes in through the library, since the panel's width depends on it: 660 for 3
    // modes, 710 for 4 and 780 for 5.
    ToolbarFixture fixture(toolbarLibrary(row.modes, QDateTime::currentDateTimeUtc()));
    // Written as plain text, not as typed values, so that rows can store what no typed setter
    // would write, such as "nan" for a number or "maybe" for a switch.
    for (const auto &[key, value] : row.stored)
        fixture.preferences().setText(key, value);
    ClientWindow window = browserWindow(row.window, 0x400001, row.windowClass);
    window.isFullscreen = row.fullscreen;
    fixture.windows().bringToFront(window);
    fixture.windows().pointerState = PointerState { row.pointer, false };
    // Preferences, window and pointer are all in place by now, so the first update already sees
    // the whole row and no change signal is needed.
    FloatingToolbarController &controller = fixture.start();
    // Zero for the rows that must reveal in the same update.
    fixture.advance(row.waitMs);

    EXPECT_EQ(controller.isRevealed(), row.revealed);
    EXPECT_EQ(fixture.panel().isVisible(), row.revealed);
    // An empty target leaves only the two visibility checks above; there is no frame to compare
    // for a window that is not followed.
    if (!row.target.isEmpty()) {
        expectFrame(controller.targetPanelFrame(), row.target);
        if (row.revealed) {
            // The panel sits on whole pixels while the target may not: 251.5, 716.4 becomes 252,
            // 716. It is compared only when revealed, as a hidden panel need not have been placed.
            EXPECT_EQ(fixture.panel().barGeometry(), row.target.toRect());
        }
    }
}

// Each row becomes a test of its own, named after its text, so a single rule can be picked out
// with a filter.
INSTANTIATE_TEST_SUITE_P(
    Cases, ToolbarPlacement, testing::ValuesIn(placementCases), [](const testing::TestParamInfo<PlacementCase> &info) {
        // GoogleTest accepts only letters, digits and underscores here and wants the names unique,
        // so "no modes: 660" becomes "no_modes__660". Two rows that differ in punctuation alone
        // would collide. The cast matters for "×", whose bytes may be negative as plain char,
        // which isalnum does not allow.
        std::string name;
        for (const char *c = info.param.name; *c; ++c)
            name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    });

namespace {

// One stored hide delay, in seconds as text, and the time in milliseconds after which the panel
// must be gone.
struct HideCase {
    const char *name;
    const char *hideDelay; // nullptr: absent
    int waitMs;
};

// The stored value is held between 0.12 s and 1.2 s. An unreadable one counts as 0 and so ends at
// the lower limit, not at the default of 0.42 s.
const HideCase hideCases[] = {
    { "default 0.42 s", nullptr, 420 },
    { "0 waits 0.12 s", "0", 120 },
    { "5 waits 1.2 s", "5", 1200 },
    { "nan counts as 0, then 0.12 s", "nan", 120 },
};

void PrintTo(const HideCase &row, std::ostream *out)
{
    *out << row.name;
}

class ToolbarHideDelay : public testing::TestWithParam<HideCase> { };

} // namespace

// The tracking timer asks for a hide every 0.18 s while the pointer is away: the first request
// keeps its deadline.
TEST_P(ToolbarHideDelay, HidesOnceTheDelayHasPassed)
{
    ToolbarFixture fixture(toolbarLibrary(3, QDateTime::currentDateTimeUtc()));
    // The default row writes nothing at all, since an absent key and a stored 0 give different
    // delays: 420 ms and 120 ms.
    if (GetParam().hideDelay)
        fixture.preferences().setText(QStringLiteral("toolbarHideDelay"), QString::fromLatin1(GetParam().hideDelay));
    fixture.windows().bringToFront(browserWindow());
    fixture.windows().pointerState = PointerState { { 700, 780 }, false };
    FloatingToolbarController &controller = fixture.start();
    // The default reveal delay; the panel has to be up before a hide can be timed.
    fixture.advance(40);
    ASSERT_TRUE(controller.isRevealed());

    // Still inside the browser window but far above the panel, whose top is at 726, so this move
    // alone starts the countdown.
    fixture.movePointer({ 700, 300 });
    ASSERT_TRUE(controller.isHidePending());
    // Stops one millisecond short and then takes the last one, which pins the delay from both
    // sides: with the default the panel is up at 419 and gone at 420. If repeated requests pushed
    // the deadline back, the panel would still be up at the second check.
    fixture.advance(GetParam().waitMs - 1);
    EXPECT_TRUE(controller.isRevealed());
    fixture.advance(1);
    EXPECT_FALSE(controller.isRevealed());
    EXPECT_FALSE(fixture.panel().isVisible());
}

// Named by index, because the row texts contain dots, spaces and commas that a test name may not
// have.
INSTANTIATE_TEST_SUITE_P(Cases, ToolbarHideDelay, testing::ValuesIn(hideCases),
    [](const testing::TestParamInfo<HideCase> &info) { return std::to_string(info.index); });

// Uses the default distances and delays. The strip decides when a hidden panel comes up, while the
// larger keep zone decides when a revealed one may go, so the same pointer position can mean
// different things in the two states.
TEST(FloatingToolbarController, TheKeepZoneAndTheStripDecideBetweenRevealAndHide)
{
    ToolbarFixture fixture(toolbarLibrary(3, QDateTime::currentDateTimeUtc()));
    fixture.windows().bringToFront(browserWindow());
    // Inside the window but above the strip, so nothing is pending when the moves begin.
    fixture.windows().pointerState = PointerState { { 700, 300 }, false };
    FloatingToolbarController &controller = fixture.start();

    // Leaving the window while a reveal is pending cancels it.
    fixture.movePointer({ 700, 780 });
    EXPECT_TRUE(controller.isRevealPending());
    fixture.movePointer({ 700, 300 });
    EXPECT_FALSE(controller.isRevealPending());
    fixture.advance(1000);
    EXPECT_FALSE(controller.isRevealed());

    // Revealed, the pointer may climb onto the panel and up to 18 above it (726 − 18 = 708).
    fixture.movePointer({ 700, 780 });
    fixture.advance(40);
    ASSERT_TRUE(controller.isRevealed());
    fixture.movePointer({ 700, 708 });
    // Well past the 420 ms hide delay, so a hide wrongly started at 708 would have finished by
    // now.
    fixture.advance(2000);
    EXPECT_TRUE(controller.isRevealed());
    fixture.movePointer({ 700, 707 });
    EXPECT_TRUE(controller.isHidePending());

    // A reveal request cancels a pending hide.
    fixture.movePointer({ 700, 780 });
    EXPECT_FALSE(controller.isHidePending());
    fixture.advance(2000);
    EXPECT_TRUE(controller.isRevealed());
}

// With 7 modes the panel is no wider than with 5, and the rest are reached through the overflow
// button. Moving the pointer into the open menu must not count as leaving the panel.
TEST(FloatingToolbarController, AnOpenOverflowMenuKeepsThePanelUp)
{
    ToolbarFixture fixture(toolbarLibrary(7, QDateTime::currentDateTimeUtc()));
    fixture.windows().bringToFront(browserWindow());
    fixture.windows().pointerState = PointerState { { 700, 780 }, false };
    FloatingToolbarController &controller = fixture.start();
    fixture.advance(40);
    ASSERT_TRUE(controller.isRevealed());
    // Checked first, because the next line dereferences it; with few modes there may be no such
    // button.
    ASSERT_NE(fixture.toolbar()->overflowButton(), nullptr);
    fixture.toolbar()->overflowButton()->click();
    ASSERT_TRUE(fixture.toolbar()->overflowMenu()->isVisible());

    fixture.movePointer({ 700, 200 });
    fixture.advance(2000);
    EXPECT_TRUE(controller.isRevealed());
    fixture.toolbar()->overflowMenu()->hide();
    // One pixel is enough: the move makes the controller judge the pointer again now that the menu
    // is closed, and the usual 420 ms run from there.
    fixture.movePointer({ 700, 201 });
    fixture.advance(420);
    EXPECT_FALSE(controller.isRevealed());
}

// Runs two controllers one after the other on the same store and preferences, first with detection
// at its default and then with it off.
TEST(FloatingToolbarController, DetectionOffKeepsTheToolbarToTheSelectedBrowser)
{
    ToolbarFixture fixture(toolbarLibrary(3, QDateTime::currentDateTimeUtc()));
    const ClientWindow firefox = browserWindow(
        QRect(200, 100, 1000, 700), 0x500001, { QStringLiteral("Navigator"), QStringLiteral("firefox") });
    fixture.windows().bringToFront(firefox);
    fixture.windows().pointerState = PointerState { { 700, 780 }, false };

    // Absent: the browser in front becomes the selected one.
    {
        // The reference lives in this block only, since the controller behind it is destroyed
        // right after.
        FloatingToolbarController &controller = fixture.start();
        fixture.advance(40);
        EXPECT_TRUE(controller.isRevealed());
        EXPECT_EQ(fixture.store->state().selectedBrowser, BrowserKind::firefox);
    }
    fixture.controller.reset();

    // Off: over Firefox while Chrome is selected the toolbar stays hidden and Chrome stays selected.
    fixture.store->browserConnections().selectDetectedBrowser(BrowserKind::chrome);
    // The first controller left Firefox selected in the shared store, so Chrome had to be selected
    // again before this; otherwise the window in front would match the selection and prove
    // nothing.
    fixture.preferences().setValue(PreferenceKeys::autoDetectBrowser, false);
    FloatingToolbarController &controller = fixture.start();
    fixture.advance(1000);
    EXPECT_FALSE(controller.isRevealed());
    EXPECT_EQ(fixture.store->state().selectedBrowser, BrowserKind::chrome);
    // Not merely hidden: a browser that is not the selected one is not taken as the window to
    // follow either.
    EXPECT_FALSE(controller.activeBrowserWindow());

    // Chrome in front: shown.
    fixture.windows().bringToFront(browserWindow());
    emit fixture.windows().activeWindowChanged();
    fixture.advance(40);
    EXPECT_TRUE(controller.isRevealed());
}

// A browser that came up because Quorvel handed an address or a folder to the desktop's opener is
// not the user's choice: in front, it neither becomes the selected browser nor gets the toolbar.
TEST(FloatingToolbarController, ABrowserQuorvelStartedIsNotFollowed)
{
    // The started shell reports its own process ID through this file. It writes to a .part file
    // and renames it, so the file never appears half written, and exec lets sleep take over the
    // same ID, which therefore stays that of the process the launcher started.
    const QString pidFile = homeDirectory() + QStringLiteral("/opened.pid");
    ASSERT_TRUE(ProcessLauncher::system().startDetached(QStringLiteral("/bin/sh"),
        { QStringLiteral("-c"),
            QStringLiteral("echo $$ > '%1.part' && mv '%1.part' '%1' && exec sleep 30").arg(pidFile) }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(pidFile); }, 10000));
    // The ID must be a real one: it is given to the window below and to kill() at the end, where 0
    // would signal the test's own process group.
    const qint64 opened = readFile(pidFile).trimmed().toLongLong();
    ASSERT_GT(opened, 0);

    ToolbarFixture fixture(toolbarLibrary(3, QDateTime::currentDateTimeUtc()));
    ClientWindow firefox = browserWindow(
        QRect(200, 100, 1000, 700), 0x500001, { QStringLiteral("Navigator"), QStringLiteral("firefox") });
    // The window now claims to belong to the process started above, which is all that sets it
    // apart from the user's own Firefox further down.
    firefox.processID = opened;
    fixture.windows().bringToFront(firefox);
    fixture.windows().pointerState = PointerState { { 700, 780 }, false };
    FloatingToolbarController &controller = fixture.start();
    fixture.advance(1000);
    EXPECT_FALSE(controller.isRevealed());
    // Chrome is what the fixture's library starts with, so this shows that the window in front
    // changed nothing.
    EXPECT_EQ(fixture.store->state().selectedBrowser, BrowserKind::chrome);

    // The user's own Firefox in front: followed.
    firefox.processID = QCoreApplication::applicationPid();
    fixture.windows().bringToFront(firefox);
    emit fixture.windows().activeWindowChanged();
    fixture.advance(40);
    EXPECT_TRUE(controller.isRevealed());
    EXPECT_EQ(fixture.store->state().selectedBrowser, BrowserKind::firefox);
    ::kill(pid_t(opened), SIGTERM);
}

// Pinned throughout, so the pointer plays no part and each change in visibility comes from the
// gate being switched.
TEST(FloatingToolbarController, GatesSwitchOffAtOnceAndForgetTheWindow)
{
    ToolbarFixture fixture(toolbarLibrary(3, QDateTime::currentDateTimeUtc()));
    fixture.preferences().setValue(PreferenceKeys::toolbarPinned, true);
    fixture.windows().bringToFront(browserWindow());
    FloatingToolbarController &controller = fixture.start();
    fixture.advance(40);
    ASSERT_TRUE(controller.isRevealed());
    // The pointer is watched while a browser window is followed and released again with it, as the
    // paused state below shows.
    EXPECT_TRUE(fixture.windows().pointerWatched);

    // Paused from the settings: hidden in the same update, no delay.
    fixture.preferences().setValue(PreferenceKeys::managementPaused, true);
    EXPECT_FALSE(controller.isRevealed());
    EXPECT_FALSE(controller.activeBrowserWindow());
    EXPECT_FALSE(fixture.windows().pointerWatched);

    // Resumed by another process (an intent): seen once the instance passes the notice on.
    Preferences elsewhere(fixture.preferences().filePath());
    elsewhere.setValue(PreferenceKeys::managementPaused, false);
    // The other Preferences object wrote to the same file without this instance noticing, so the
    // controller has to be told. The panel then comes back through the ordinary reveal delay, not
    // at once.
    controller.preferencesChangedElsewhere();
    fixture.advance(40);
    EXPECT_TRUE(controller.isRevealed());

    // Full screen with the setting off hides at once but keeps the window.
    fixture.preferences().setValue(PreferenceKeys::toolbarShowInFullscreen, false);
    ClientWindow fullscreen = browserWindow();
    fullscreen.isFullscreen = true;
    fixture.windows().bringToFront(fullscreen);
    emit fixture.windows().activeWindowChanged();
    EXPECT_FALSE(controller.isRevealed());
    // Unlike a pause, which drops the window, this keeps it as the active one while the panel is
    // hidden.
    EXPECT_TRUE(controller.activeBrowserWindow());
}

// An update with no browser in front asks for a hide although nothing was ever shown. Such a hide
// must not count as a transition or reset a search.
TEST(FloatingToolbarController, HidingAHiddenPanelAnnouncesNothing)
{
    ToolbarFixture fixture(toolbarLibrary(3, QDateTime::currentDateTimeUtc()));
    fixture.windows().bringToFront(browserWindow(QRect(200, 100, 1000, 700), 7, { "xterm", "XTerm" }));
    FloatingToolbarController &controller = fixture.start();
    QSignalSpy resets(&controller.notices(), &ToolbarSearchNotices::searchReset);
    // Longer than the default hide delay, so a hide that was merely postponed would show up as
    // well.
    fixture.advance(2000);
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(controller.transitionGeneration(), 0);
}

// Reading the window list is costly next to a pointer move, so the test counts the reads. A move
// with the button up cannot drag the window and reuses the known frame; one with it down may, and
// reads the list again.
TEST(FloatingToolbarController, PlainMovesReuseTheWindowAndDragsReadItAgain)
{
    ToolbarFixture fixture(toolbarLibrary(3, QDateTime::currentDateTimeUtc()));
    fixture.windows().bringToFront(browserWindow());
    fixture.windows().pointerState = PointerState { { 700, 300 }, false };
    fixture.start();
    // Taken after start(), which may read the list itself; only the difference from here on
    // counts.
    const int queries = fixture.windows().windowListQueries;
    fixture.movePointer({ 710, 300 });
    fixture.movePointer({ 720, 300 });
    EXPECT_EQ(fixture.windows().windowListQueries, queries);
    // The second argument marks the button as held, which turns the move into a drag.
    fixture.movePointer({ 730, 300 }, true);
    EXPECT_EQ(fixture.windows().windowListQueries, queries + 1);
    // Within 1/60 s of the last update a movement is dropped.
    fixture.windows().movePointer({ 740, 300 }, true);
    EXPECT_EQ(fixture.windows().windowListQueries, queries + 1);
}

// Where the window system does not report moves, the browser window's frame is read again every
// trackingInterval, but only while there is a window to follow: otherwise nothing wakes the
// application.
TEST(FloatingToolbarController, LooksAgainForMovesOnlyWhileFollowingAWindow)
{
    ToolbarFixture fixture(toolbarLibrary(3, QDateTime::currentDateTimeUtc()));
    fixture.preferences().setValue(PreferenceKeys::toolbarPinned, true);
    fixture.windows().bringToFront(browserWindow(QRect(200, 100, 1000, 700), 7, { "xterm", "XTerm" }));
    FloatingToolbarController &controller = fixture.start();
    // A terminal in front is nothing to follow, even with the toolbar pinned.
    EXPECT_FALSE(controller.isPollingFrames());

    fixture.windows().bringToFront(browserWindow());
    emit fixture.windows().activeWindowChanged();
    EXPECT_TRUE(controller.isPollingFrames());
    // The target is known as soon as the window is, without waiting for the reveal.
    expectFrame(controller.targetPanelFrame(), threeModes);
    // Moved without any announcement: found by the next look.
    fixture.windows().bringToFront(browserWindow(QRect(300, 100, 1000, 700)));
    fixture.advance(int(FloatingToolbarController::trackingInterval.count()));
    // The window went from x = 200 to 300, so the panel's left edge goes from 370 to 470.
    expectFrame(controller.targetPanelFrame(), threeModes.translated(100, 0));
    EXPECT_TRUE(controller.isPollingFrames());

    // Either switch must stop the polling by itself. Removing the key returns it to its default,
    // enabled and not paused, so each round starts with the other gate open.
    const std::pair<PreferenceKey<bool>, bool> switchedOff[]
        = { { PreferenceKeys::toolbarEnabled, false }, { PreferenceKeys::managementPaused, true } };
    for (const auto &[key, value] : switchedOff) {
        fixture.preferences().setValue(key, value);
        EXPECT_FALSE(controller.isPollingFrames()) << key.name;
        fixture.preferences().remove(key);
        EXPECT_TRUE(controller.isPollingFrames()) << key.name;
    }
}

// Where the window system reports moves, a still window costs no looking at all.
TEST(FloatingToolbarController, FollowsReportedMovesWithoutLookingAgain)
{
    ToolbarFixture fixture(toolbarLibrary(3, QDateTime::currentDateTimeUtc()));
    fixture.preferences().setValue(PreferenceKeys::toolbarPinned, true);
    // Set before start(), so that the controller finds moves being reported from the outset.
    fixture.windows().framesReported = true;
    fixture.windows().bringToFront(browserWindow());
    FloatingToolbarController &controller = fixture.start();
    fixture.advance(40);
    ASSERT_TRUE(controller.isRevealed());
    EXPECT_FALSE(controller.isPollingFrames());
    // Starts counting once the panel is up, so the reads that belong to the reveal are left out.
    const int queries = fixture.windows().windowListQueries;
    fixture.advance(5000);
    EXPECT_EQ(fixture.windows().windowListQueries, queries);

    fixture.windows().bringToFront(browserWindow(QRect(200, 50, 1000, 700)));
    emit fixture.windows().windowFramesChanged();
    // The window moved up by 50, and so does the panel, from 726 to 676, directly on the signal
    // and without a hide in between.
    expectFrame(controller.targetPanelFrame(), threeModes.translated(0, -50));
    EXPECT_TRUE(controller.isRevealed());
}

TEST(FloatingToolbarController, TheModeCountResizesThePanel)
{
    ToolbarFixture fixture(toolbarLibrary(3, QDateTime::currentDateTimeUtc()));
    fixture.preferences().setValue(PreferenceKeys::toolbarPinned, true);
    fixture.windows().bringToFront(browserWindow());
    FloatingToolbarController &controller = fixture.start();
    fixture.advance(40);
    fixture.store->modeEdits().add();
    // A fourth mode widens the panel from 660 to 710 about the same centre: 700 − 355 = 345. No
    // time passes after add(), so both the target and the visible bar must follow within the call.
    expectFrame(controller.targetPanelFrame(), QRectF(345, 726, 710, 64));
    EXPECT_EQ(fixture.panel().barGeometry(), QRect(345, 726, 710, 64));
}

// With a compositor the window reaches past the bar by the bar's shadow, which it draws there, and
// takes the pointer on the bar only; placement stays the bar's. Without one the window is the bar.
TEST(FloatingToolbarController, TheShadowGrowsTheWindowButNotTheBarOrWhereItTakesThePointer)
{
    for (const bool compositor : { true, false }) {
        // Names the pass in any failure message, since both run through the same checks.
        SCOPED_TRACE(compositor);
        ToolbarFixture fixture(toolbarLibrary(3, QDateTime::currentDateTimeUtc()));
        fixture.windows().compositor = compositor;
        fixture.windows().bringToFront(browserWindow());
        fixture.windows().pointerState = PointerState { { 700, 780 }, false };
        FloatingToolbarController &controller = fixture.start();
        fixture.advance(40);
        ASSERT_TRUE(controller.isRevealed());
        QuorvelToolbarPanel &panel = fixture.panel();
        const QRect bar(370, 726, 660, 64);
        EXPECT_EQ(panel.barGeometry(), bar);
        // The window system keeps input regions by native window ID.
        const std::uint32_t window = std::uint32_t(panel.winId());
        const QImage picture = panel.grab().toImage();
        if (!compositor) {
            EXPECT_EQ(panel.geometry(), bar);
            // The window is exactly the bar here, so there is no surplus to exclude from the
            // pointer and no region is set.
            EXPECT_FALSE(fixture.windows().inputRegions.contains(window));
            continue;
        }
        // The shadow's reach: radius 16 falling 7 down, at the largest scale.
        EXPECT_EQ(panel.geometry(), bar.adjusted(-19, -12, 19, 27));
        const QList<QRect> input = fixture.windows().inputRegions.value(window);
        ASSERT_FALSE(input.isEmpty());
        // The region may arrive as several rectangles, so they are joined before being measured.
        QRegion region;
        for (const QRect &rectangle : input)
            region += rectangle;
        EXPECT_EQ(region.boundingRect(), QRect(19, 12, 660, 64));
        // The middle of the bar takes the pointer, while a point 6 beneath its lower edge, still
        // inside the window, lets it through to the browser.
        EXPECT_TRUE(region.contains(QPoint(19 + 330, 12 + 32)));
        EXPECT_FALSE(region.contains(QPoint(19 + 330, 12 + 64 + 6)));
        // Beneath the bar the shadow darkens what lies behind; far out in the corner it is gone.
        const int below = qAlpha(picture.pixel(19 + 330, 12 + 64 + 4));
        // Alpha must be above 10 and below 43.35 out of 255: visible, yet still a faint shadow.
        EXPECT_GT(below, 10);
        EXPECT_LT(below, 0.17 * 255);
        EXPECT_LT(qAlpha(picture.pixel(19 + 330, 12 - 10)), below) << "it falls downwards";
        EXPECT_EQ(qAlpha(picture.pixel(1, panel.height() - 1)), 0);
    }
}

// A compositor that stops takes the shadow's room and the input region with it; one that starts
// brings them back. The bar stays where it is throughout.
TEST(FloatingToolbarController, TheLookFollowsTheCompositorAsItComesAndGoes)
{
    ToolbarFixture fixture(toolbarLibrary(3, QDateTime::currentDateTimeUtc()));
    fixture.windows().bringToFront(browserWindow());
    fixture.windows().pointerState = PointerState { { 700, 780 }, false };
    FloatingToolbarController &controller = fixture.start();
    fixture.advance(40);
    ASSERT_TRUE(controller.isRevealed());
    // The panel and its window ID are taken once and used to the end. Switching the look must
    // therefore keep the native window, or the region looked up below would be the wrong one.
    QuorvelToolbarPanel &panel = fixture.panel();
    const QRect bar(370, 726, 660, 64);
    const std::uint32_t window = std::uint32_t(panel.winId());
    // Reads the region afresh on each call, since it changes with the compositor.
    const auto inputRegion = [&] {
        QRegion region;
        for (const QRect &rectangle : fixture.windows().inputRegions.value(window))
            region += rectangle;
        return region;
    };
    ASSERT_EQ(inputRegion().boundingRect(), QRect(19, 12, 660, 64));

    fixture.windows().compositor = false;
    emit fixture.windows().compositorChanged();
    EXPECT_FALSE(panel.isTranslucent());
    // The bar keeps its place on screen although the window around it shrinks from 698 × 103 to
    // 660 × 64.
    EXPECT_EQ(panel.barGeometry(), bar);
    EXPECT_EQ(panel.geometry(), bar);
    EXPECT_EQ(panel.mask().boundingRect(), QRect(QPoint(0, 0), bar.size()));
    EXPECT_TRUE(inputRegion().contains(QRect(QPoint(0, 0), bar.size()))) << "the mask alone decides";
    // The middle of the bar is fully opaque: without a compositor nothing could blend it with what
    // lies behind.
    EXPECT_EQ(qAlpha(panel.grab().toImage().pixel(330, 32)), 255);
    // Emitted twice, or for a compositor replaced by another: nothing moves.
    emit fixture.windows().compositorChanged();
    EXPECT_EQ(panel.geometry(), bar);

    fixture.windows().compositor = true;
    emit fixture.windows().compositorChanged();
    EXPECT_TRUE(panel.isTranslucent());
    EXPECT_EQ(panel.barGeometry(), bar);
    EXPECT_EQ(panel.geometry(), bar.adjusted(-19, -12, 19, 27));
    // With translucency back, the mask has to go, or it would cut the shadow off.
    EXPECT_TRUE(panel.mask().isEmpty());
    EXPECT_EQ(inputRegion().boundingRect(), QRect(19, 12, 660, 64));
    EXPECT_EQ(qAlpha(panel.grab().toImage().pixel(1, panel.height() - 1)), 0);
}

// The search takes the keyboard from the browser; openbox then reports no active window, which
// must not count as the browser leaving. Every way out hands the keyboard back.
TEST(FloatingToolbarController, TheSearchBorrowsTheKeyboardAndGivesItBack)
{
    ToolbarFixture fixture(toolbarLibrary(3, QDateTime::currentDateTimeUtc()));
    const ClientWindow browser = browserWindow();
    fixture.windows().bringToFront(browser);
    fixture.windows().pointerState = PointerState { { 700, 780 }, false };
    FloatingToolbarController &controller = fixture.start();
    fixture.advance(40);
    ASSERT_TRUE(controller.isRevealed());

    fixture.toolbar()->beginSearch();
    EXPECT_TRUE(fixture.panel().acceptsSearchInput());
    // No window at all is in front now, as opposed to another program's window.
    fixture.windows().frontmost.reset();
    emit fixture.windows().activeWindowChanged();
    // Longer than the 420 ms hide delay, so a hide started by the missing active window would have
    // closed the search by now.
    fixture.advance(1000);
    EXPECT_TRUE(controller.isRevealed());
    EXPECT_TRUE(fixture.toolbar()->isSearching());

    fixture.toolbar()->endSearch();
    EXPECT_FALSE(fixture.panel().acceptsSearchInput());
    // Exactly one activation, and of the browser that was in front before the search began.
    EXPECT_EQ(fixture.windows().activated, (QList<std::uint32_t> { browser.id }));

    // A hide during the search closes it and hands the keyboard back too.
    fixture.windows().bringToFront(browser);
    fixture.toolbar()->beginSearch();
    fixture.movePointer({ 700, 200 });
    fixture.advance(420);
    EXPECT_FALSE(controller.isRevealed());
    EXPECT_FALSE(fixture.toolbar()->isSearching());
    // One activation for each way out: the first from endSearch(), the second from the hide.
    EXPECT_EQ(fixture.windows().activated.size(), 2);
}

// A reveal that comes while the panel slides away takes over: the old slide's end must not order
// the panel out.
TEST(FloatingToolbarController, ARevealDuringTheHideSurvivesTheOldCompletion)
{
    // Passing false lets the slides run, so a hidden panel stays visible until its slide ends.
    // With the default the other tests see it disappear at once.
    ToolbarFixture fixture(toolbarLibrary(3, QDateTime::currentDateTimeUtc()), false);
    fixture.windows().bringToFront(browserWindow());
    fixture.windows().pointerState = PointerState { { 700, 780 }, false };
    FloatingToolbarController &controller = fixture.start();
    fixture.advance(40);
    ASSERT_TRUE(controller.isRevealed());
    // The reveal starts 14 below its place (balanced) and slides up.
    EXPECT_TRUE(fixture.panel().isAnimating());
    fixture.panel().finishAnimation();
    EXPECT_EQ(fixture.panel().barGeometry(), QRect(370, 726, 660, 64));

    fixture.movePointer({ 700, 200 });
    fixture.advance(420);
    EXPECT_FALSE(controller.isRevealed());
    // No longer revealed but still on screen: isRevealed() gives the state aimed at, isVisible()
    // what is there during the slide.
    EXPECT_TRUE(fixture.panel().isVisible());
    EXPECT_TRUE(fixture.panel().isAnimating());
    // Every transition gets a new number. The reveal below must raise it by one, which is what
    // sets its end apart from that of the interrupted hide.
    const int hideGeneration = controller.transitionGeneration();

    fixture.movePointer({ 700, 780 });
    fixture.advance(40);
    EXPECT_TRUE(controller.isRevealed());
    EXPECT_EQ(controller.transitionGeneration(), hideGeneration + 1);
    fixture.panel().finishAnimation();
    EXPECT_TRUE(fixture.panel().isVisible());
    EXPECT_EQ(fixture.panel().barGeometry(), QRect(370, 726, 660, 64));
    // The interrupted hide must leave no trace: full opacity as well as the full position.
    EXPECT_DOUBLE_EQ(fixture.panel().windowOpacity(), 1.0);
}

// Checks the window flags and names that other parts of the desktop rely on, without any browser
// in front.
TEST(FloatingToolbarController, ThePanelIsAFloatingWindowThatNeverTakesTheKeyboardByItself)
{
    ToolbarFixture fixture(toolbarLibrary(3, QDateTime::currentDateTimeUtc()));
    fixture.start();
    QuorvelToolbarPanel &panel = fixture.panel();
    EXPECT_EQ(panel.windowTitle(), QStringLiteral("Панель Quorvel"));
    EXPECT_EQ(panel.accessibleName(), QStringLiteral("Панель Quorvel в браузере"));
    EXPECT_TRUE(panel.windowFlags().testFlag(Qt::X11BypassWindowManagerHint));
    EXPECT_TRUE(panel.windowFlags().testFlag(Qt::FramelessWindowHint));
    // The flag must be absent: the panel does not take the keyboard when shown, but the search has
    // to be able to.
    EXPECT_FALSE(panel.windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(panel.testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_TRUE(panel.isTranslucent());
}

namespace {

// Stored preferences and the motion they must lead to, with the offset in pixels and the duration
// in seconds.
struct MotionCase {
    const char *name;
    QList<std::pair<QString, QString>> stored;
    double offset;
    double duration;
};

// Style names are matched with their exact letter case. The travel is held between 4 and 32 and
// the duration between 0.12 and 0.7. Unreadable text counts as 0 and is then raised to the lower
// limit, so it gives 4 and 0.12, not the balanced 14 and 0.30 of an absent key.
const MotionCase motionCases[] = {
    { "balanced by default", {}, 14, 0.30 },
    { "calm", { { "motionStyle", "Calm" } }, 9, 0.22 },
    { "expressive", { { "motionStyle", "Expressive" } }, 19, 0.38 },
    { "another letter case is balanced", { { "motionStyle", "calm" } }, 14, 0.30 },
    { "travel and duration clamped high", { { "toolbarTravelDistance", "100" }, { "toolbarAnimationDuration", "5" } },
        32, 0.7 },
    { "travel and duration clamped low", { { "toolbarTravelDistance", "1" }, { "toolbarAnimationDuration", "0" } }, 4,
        0.12 },
    { "unreadable travel and duration count as 0",
        { { "toolbarTravelDistance", "nan" }, { "toolbarAnimationDuration", "x" } }, 4, 0.12 },
};

void PrintTo(const MotionCase &row, std::ostream *out)
{
    *out << row.name;
}

class ToolbarMotion : public testing::TestWithParam<MotionCase> { };

} // namespace

TEST_P(ToolbarMotion, PicksOffsetAndDuration)
{
    // Needs neither panel nor controller: the settings are read straight from the stored text, and
    // the values compared are those after clamping.
    Preferences preferences;
    for (const auto &[key, value] : GetParam().stored)
        preferences.setText(key, value);
    const ToolbarSettings settings = ToolbarSettings::read(preferences);
    EXPECT_DOUBLE_EQ(settings.revealOffset(), GetParam().offset);
    EXPECT_DOUBLE_EQ(settings.revealDuration(), GetParam().duration);
}

INSTANTIATE_TEST_SUITE_P(Cases, ToolbarMotion, testing::ValuesIn(motionCases),
    [](const testing::TestParamInfo<MotionCase> &info) { return std::to_string(info.index); });
