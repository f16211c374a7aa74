#include "MovementFrames.h"
#include "SessionScreen.h"

#include "core/edits/TabEdits.h"
#include "ui/design/IconButton.h"
#include "ui/design/Transition.h"
#include "ui/screens/session/SessionTabRow.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QScrollBar>
#include <QTest>

#include <functional>

using namespace Quorvel;
using namespace QuorvelTest;
using namespace std::chrono_literals;

namespace {

// The rows' movement as the screen promises it, written out here so that a changed constant in the
// table shows: a critically damped spring of response 0.28 s, or a 0.2 s fade under reduced motion.
const Spring rowsSpring { 0.28, 1.0 };
const Timing reducedFade = Timing::easeInOut(0.2);

qreal progressAt(std::chrono::milliseconds at, bool reduced)
{
    const qreal seconds = at.count() / 1000.0;
    return reduced ? reducedFade.position(seconds) : rowsSpring.position(seconds);
}

// Transitions on and every animation on the test's clock while it lives: made before the screen,
// so that no animation of the screen ever ran on the real clock.
struct Moving {
    HeldClock clock;
    Moving() { Transition::setEnabled(true); }
    ~Moving() { Transition::setEnabled(false); }
};

// The screen over these tabs in an active window, its rows moving on the test's clock.
struct MovingScreen : Moving, SessionScreen {
    explicit MovingScreen(const QList<BrowserTab> &tabs, bool reduced = false)
    {
        system.set(false, reduced);
        open(sessionLibrary(tabs, harness.clock.now()));
        shown = QTest::qWaitForWindowActive(view.get());
    }
    bool shown = false;
};

struct Shown {
    int y = 0;
    qreal opacity = 1;
};

Shown shownRow(const SessionTable *table, const QUuid &id)
{
    const SessionTabRow *row = table->rowFor(id);
    if (!row)
        return { -1, 0 };
    const auto *fade = qobject_cast<QGraphicsOpacityEffect *>(row->graphicsEffect());
    return { row->y(), fade ? fade->opacity() : 1.0 };
}

// The part of the viewport where the first rows of the table are.
QRect firstRows(const SessionScreen &screen, int count)
{
    SessionTable *table = screen.view->table();
    const QRect rows(
        table->mapTo(screen.view->viewport(), QPoint()), QSize(table->width(), count * (table->rowHeight() + 1)));
    return rows.intersected(screen.view->viewport()->rect());
}

QList<BrowserTab> alternatingTabs(int count, const QDateTime &now)
{
    QList<BrowserTab> tabs;
    for (int index = 0; index < count; ++index)
        tabs.append(roleTab(QStringLiteral("t%1").arg(index), index % 2 ? TabRole::session : TabRole::core, now));
    return tabs;
}

} // namespace

// Every change of the order moves the rows on the spring, sampled as it starts, at 0.1 s, at 0.2 s
// and once settled: a row that stays goes from its old place to its new one at the spring's pace,
// a row that comes in fades in where it lands, a row that leaves fades out where it stood (seen in
// the picture); the table's height goes along. Under reduced motion no row travels: what comes in
// or changes place fades in at its place over 0.2 s.
TEST(SessionRowsMotion, ChangesOfTheOrderMoveTheRowsOnTheSpring)
{
    using Action = std::function<void(SessionScreen &, const QList<BrowserTab> &)>;
    const struct {
        const char *name;
        Action prepare;
        Action change;
    } cases[] = {
        { "a tab excluded", nullptr,
            [](SessionScreen &screen, const QList<BrowserTab> &tabs) {
                screen.store->tabEdits().excludeActiveTab(tabs[1]);
            } },
        { "a tab moved to another mode", nullptr,
            [](SessionScreen &screen, const QList<BrowserTab> &tabs) {
                screen.store->tabEdits().moveActiveTab(tabs[0], screen.store->state().modes[1].id);
            } },
        { "a tab moved up within the mode", nullptr,
            [](SessionScreen &screen, const QList<BrowserTab> &) {
                screen.store->changeState([](PersistedState &state) { state.modes[0].tabs.move(4, 0); });
            } },
        { "a role chosen", nullptr,
            [](SessionScreen &screen, const QList<BrowserTab> &) { screen.view->chip(TabRole::core)->click(); } },
        { "the role filter cleared",
            [](SessionScreen &screen, const QList<BrowserTab> &) { screen.view->chip(TabRole::core)->click(); },
            [](SessionScreen &screen, const QList<BrowserTab> &) { screen.view->chip(std::nullopt)->click(); } },
    };
    for (const auto &each : cases) {
        for (const bool reduced : { false, true }) {
            SCOPED_TRACE(std::string(each.name) + (reduced ? ", reduced motion" : ", full motion"));
            const QList<BrowserTab> tabs = alternatingTabs(6, QDateTime::currentDateTimeUtc());
            MovingScreen screen(tabs, reduced);
            ASSERT_TRUE(screen.shown);
            if (each.prepare) {
                each.prepare(screen, tabs);
                screen.clock.advance(2000ms);
            }
            SessionTable *table = screen.view->table();
            const int pitch = table->rowHeight() + 1;
            const QList<QUuid> before = screen.rowIDs();
            const QRect area = firstRows(screen, 6);
            const auto picture = [&] { return screen.view->viewport()->grab(area).toImage(); };
            const QImage left = picture();

            const int heightBefore = table->height();
            each.change(screen, tabs);
            const QList<QUuid> after = screen.view->tabIDs();
            ASSERT_NE(after, before);
            const int heightAfter = int(after.size()) * pitch - 1;
            const std::chrono::milliseconds times[] = { 0ms, 100ms, 200ms, 2200ms };
            int sample = 0;
            const auto seen = [&] {
                const std::chrono::milliseconds at = times[sample++];
                const qreal progress = progressAt(at, reduced);
                SCOPED_TRACE(at.count());
                for (qsizetype index = 0; index < after.size(); ++index) {
                    const qsizetype was = before.indexOf(after[index]);
                    const int place = int(index) * pitch;
                    const Shown row = shownRow(table, after[index]);
                    const bool fades = was < 0 || (reduced && was != index);
                    const int y = was < 0 || reduced ? place : qRound(place + (was - index) * pitch * (1 - progress));
                    EXPECT_NEAR(row.y, y, 1) << "row " << index;
                    EXPECT_NEAR(row.opacity, fades ? progress : 1.0, 0.02) << "row " << index;
                }
                // The card's edge goes along with its rows.
                EXPECT_NEAR(table->height(), qRound(heightAfter + (heightBefore - heightAfter) * (1 - progress)), 1);
                return picture();
            };
            expectSpringOrFade(left, framesOf(screen.clock, seen), reduced);
            EXPECT_FALSE(table->isMoving());
        }
    }
}

// A second change while the rows move takes them on from where they are: nothing jumps, and the
// rows then follow the spring again from there to their newest places.
TEST(SessionRowsMotion, AChangeMidwayTakesTheRowsOnFromWhereTheyAre)
{
    const QList<BrowserTab> tabs = alternatingTabs(6, QDateTime::currentDateTimeUtc());
    MovingScreen screen(tabs);
    ASSERT_TRUE(screen.shown);
    SessionTable *table = screen.view->table();
    const int pitch = table->rowHeight() + 1;
    const QRect area = firstRows(screen, 6);
    const auto picture = [&] { return screen.view->viewport()->grab(area).toImage(); };

    screen.store->tabEdits().excludeActiveTab(tabs[0]);
    screen.clock.advance(0ms);
    screen.clock.advance(100ms);
    QList<int> midway;
    for (const BrowserTab &tab : tabs.mid(2))
        midway.append(shownRow(table, tab.id).y);
    EXPECT_EQ(midway[0], qRound(pitch + pitch * (1 - rowsSpring.position(0.1))));
    const QImage seenMidway = picture();

    screen.store->tabEdits().excludeActiveTab(tabs[1]);
    screen.clock.advance(0ms);
    EXPECT_LT(pictureDistance(picture(), seenMidway), 0.5) << "no jump";
    for (qsizetype index = 0; index < midway.size(); ++index)
        EXPECT_NEAR(shownRow(table, tabs[index + 2].id).y, midway[index], 1);
    screen.clock.advance(100ms);
    for (qsizetype index = 0; index < midway.size(); ++index) {
        const int place = int(index) * pitch;
        EXPECT_NEAR(shownRow(table, tabs[index + 2].id).y,
            qRound(place + (midway[index] - place) * (1 - rowsSpring.position(0.1))), 1);
    }
    screen.clock.advance(2000ms);
    EXPECT_FALSE(table->isMoving());
    for (qsizetype index = 0; index < midway.size(); ++index)
        EXPECT_EQ(shownRow(table, tabs[index + 2].id).y, int(index) * pitch);
}

// The rows that move are the real ones: the keyboard focus stays on its control, and a click where
// a row is drawn half-way acts on the tab that row shows, not on the tab whose place it will be.
TEST(SessionRowsMotion, FocusAndClicksStayWithTheTabARowShowsWhileItMoves)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QList<BrowserTab> tabs { roleTab("first", TabRole::session, now), roleTab("global", TabRole::global, now),
        roleTab("third", TabRole::session, now), roleTab("fourth", TabRole::session, now) };
    MovingScreen screen(tabs);
    ASSERT_TRUE(screen.shown);
    SessionTable *table = screen.view->table();
    const int pitch = table->rowHeight() + 1;
    IconButton *focused = table->rowFor(tabs[3].id)->sleepButton();
    focused->setFocus(Qt::TabFocusReason);

    screen.store->tabEdits().excludeActiveTab(tabs[0]);
    screen.clock.advance(0ms);
    screen.clock.advance(30ms);
    EXPECT_EQ(QApplication::focusWidget(), focused);
    EXPECT_EQ(table->rowFor(tabs[3].id)->sleepButton(), focused);

    // The global tab's row is drawn most of a row below its new place, over the place where the
    // third tab will be: its sleep button there is the global tab's.
    const int drawnAt = qRound(pitch * (1 - rowsSpring.position(0.03)));
    ASSERT_GT(drawnAt, pitch / 2);
    const IconButton *sleep = table->rowFor(tabs[1].id)->sleepButton();
    const QPoint point = QPoint(0, drawnAt) + sleep->mapTo(table->rowFor(tabs[1].id), sleep->rect().center());
    QWidget *hit = table->childAt(point);
    ASSERT_NE(hit, nullptr);
    QTest::mouseClick(hit, Qt::LeftButton, {}, hit->mapFrom(table, point));
    EXPECT_EQ(screen.store->toast(), QStringLiteral("Глобальные и защищённые вкладки нельзя усыплять"));
    EXPECT_TRUE(table->isMoving()) << "the click does not stop the movement";

    screen.clock.advance(2000ms);
    EXPECT_EQ(table->rowFor(tabs[1].id)->y(), 0);
    EXPECT_EQ(QApplication::focusWidget(), hit) << "the click took the focus to the button it hit";
}

// The screen closed while its rows move, and the store changing after: nothing is left to run.
TEST(SessionRowsMotion, TheScreenClosedMidwayLeavesNothingBehind)
{
    const QList<BrowserTab> tabs = alternatingTabs(6, QDateTime::currentDateTimeUtc());
    MovingScreen screen(tabs);
    ASSERT_TRUE(screen.shown);
    screen.store->tabEdits().excludeActiveTab(tabs[0]);
    screen.store->tabEdits().excludeActiveTab(tabs[1]);
    screen.clock.advance(0ms);
    screen.clock.advance(100ms);
    ASSERT_TRUE(screen.view->table()->isMoving());
    screen.view.reset();
    screen.clock.advance(100ms);
    screen.store->tabEdits().excludeActiveTab(tabs[2]);
    screen.clock.advance(2000ms);
    EXPECT_EQ(screen.tabs().size(), 3);
}

// In a mode of thousands of tabs a change moves only the rows in view (and the few made beyond):
// no row is made for the thousands, and the movement ends like any other.
TEST(SessionRowsMotion, AChangeInALargeModeMovesOnlyTheRowsInView)
{
    const QList<BrowserTab> tabs = alternatingTabs(3000, QDateTime::currentDateTimeUtc());
    MovingScreen screen(tabs);
    ASSERT_TRUE(screen.shown);
    SessionTable *table = screen.view->table();
    const int screenful = screen.view->viewport()->height() / table->rowHeight() + 2 * SessionTable::overscan + 2;
    screen.view->verticalScrollBar()->setValue(screen.view->verticalScrollBar()->maximum() / 2);

    const QList<SessionTabRow *> inView = screen.view->rows();
    ASSERT_FALSE(inView.isEmpty());
    screen.store->tabEdits().excludeActiveTab(inView[inView.size() / 2]->tab());
    screen.clock.advance(0ms);
    screen.clock.advance(100ms);
    EXPECT_TRUE(table->isMoving());
    EXPECT_LE(table->findChildren<SessionTabRow *>().size(), 2 * screenful);

    screen.view->chip(TabRole::core)->click();
    screen.clock.advance(0ms);
    screen.clock.advance(100ms);
    EXPECT_LE(table->findChildren<SessionTabRow *>().size(), 2 * screenful);
    screen.clock.advance(2000ms);
    EXPECT_FALSE(table->isMoving());
    EXPECT_LE(screen.view->rows().size(), screenful);
}
