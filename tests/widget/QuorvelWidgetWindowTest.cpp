/*
 * Drives the widget window with mouse events, menu actions and timelines inside the test process,
 * then checks the placement rules on plain rectangles. The fixture builds the window over a
 * recording launcher, a placement, a folder for the application and recorded hints, so a test
 * reads the effects from those objects and starts no program. The window is exposed before a
 * window test begins. Its placement and the last test use the settings file at
 * WidgetPlacement::defaultFilePath() and expect default values there at the start.
 */
#include "QuorvelWidgetWindow.h"
#include "RecordingLauncher.h"
#include "WidgetPlacement.h"

#include "platform/DesktopWidgetHints.h"
#include "platform/XdgPaths.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Quorvel;

namespace {

// A call leaves one string, made of title, class name and state, so a test can check how many
// times the hints were set as well as when.
class Hints final : public DesktopWidgetHints {
public:
    bool apply(quintptr window, const QString &title, const QString &className) override
    {
        // On X11 these states take effect only when they are there before the window is mapped.
        const QWidget *widget = QWidget::find(WId(window));
        // A handle that belongs to no widget of this process also reads as shown, so "|unmapped"
        // proves both that the window was found and that it was still hidden.
        applied.append(
            title + QLatin1Char('|') + className + (widget && !widget->isVisible() ? "|unmapped" : "|shown"));
        return true;
    }
    bool hasCompositor() const override { return true; }
    QStringList applied;
};

// The window works on the very launcher, placement and hints declared here. They stand before it
// so that they are built first and destroyed last.
class QuorvelWidgetWindowTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(programs.isValid());
        window.present();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    // On a press, buttons already includes button; on a release it no longer does; a move has
    // NoButton as button and the held ones in buttons. sendEvent returns after the window has
    // handled the event, so a test can check the result on the next line.
    void sendMouse(QEvent::Type type, QPoint local, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        // The global point is worked out from where the window is now, so the same local point
        // gives another global one once a drag has moved the window.
        QMouseEvent event(type, QPointF(local), QPointF(window.mapToGlobal(local)), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(&window, &event);
    }

    // Puts an executable named Quorvel into the folder the window was given. The launcher starts
    // nothing, so the script itself is not run.
    void addApplication()
    {
        QFile program(programs.filePath(QStringLiteral("Quorvel")));
        ASSERT_TRUE(program.open(QIODevice::WriteOnly));
        program.write("#!/bin/sh\n");
        program.close();
        ASSERT_TRUE(program.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }

    QTemporaryDir programs;
    RecordingLauncher launcher;
    WidgetPlacement placement { WidgetPlacement::defaultFilePath() };
    Hints hints;
    QuorvelWidgetWindow window { { launcher, programs.path(), placement, hints } };
};

} // namespace

TEST_F(QuorvelWidgetWindowTest, TheHintsAreSetBeforeTheWindowIsShown)
{
    // The whole list is compared: a second call, or one after the show, would fail here.
    EXPECT_EQ(hints.applied, QStringList { QStringLiteral("Текущий режим Quorvel|QuorvelWidget|unmapped") });
    EXPECT_TRUE(window.windowFlags().testFlags(
        Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnBottomHint | Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(window.testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_EQ(window.size(), QSize(170, 170));
}

TEST_F(QuorvelWidgetWindowTest, NothingReadShowsNoTextsAsTheUsersOwn)
{
    const QuorvelWidgetEntry placeholder { {}, QStringLiteral("Рабочий режим"), QStringLiteral("terminal"), 5, 2 };
    // The last value, false, marks a timeline for which nothing was read. The entry still carries
    // a name and counts, and the accessible name must repeat none of them.
    window.showTimeline({ { placeholder }, {}, false });
    EXPECT_EQ(window.view()->presentation(), QuorvelWidgetView::Presentation::redacted);
    EXPECT_EQ(window.view()->accessibleName(), QStringLiteral("Текущий режим Quorvel"));

    const QuorvelWidgetEntry read { {}, QStringLiteral("Почта"), QStringLiteral("envelope"), 3, 1 };
    window.showTimeline({ { read }, {}, true });
    EXPECT_EQ(window.view()->presentation(), QuorvelWidgetView::Presentation::entry);
    EXPECT_EQ(window.view()->accessibleName(), QStringLiteral("Почта, 3 вкладок, 1 временных"));
}

TEST_F(QuorvelWidgetWindowTest, ATapOpensTheApplicationBesideTheWidgetWithItsLink)
{
    const QPoint centre = window.rect().center();
    // No application beside the widget: the desktop's opener gets the link.
    sendMouse(QEvent::MouseButtonPress, centre, Qt::LeftButton, Qt::LeftButton);
    sendMouse(QEvent::MouseButtonRelease, centre, Qt::LeftButton, Qt::NoButton);
    // The application is looked for at the tap, not when the window is built: this file appears
    // later and still gets the second start.
    addApplication();
    sendMouse(QEvent::MouseButtonPress, centre, Qt::LeftButton, Qt::LeftButton);
    // The release is one pixel off in both directions, and so small a shift must still count as a
    // tap.
    sendMouse(QEvent::MouseButtonRelease, centre + QPoint(1, 1), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(launcher.started,
        (QList<QStringList> { { "xdg-open", "quorvel://continue" },
            { programs.filePath(QStringLiteral("Quorvel")), "quorvel://continue" } }));

    // A right click is the menu's, never a tap.
    sendMouse(QEvent::MouseButtonPress, centre, Qt::RightButton, Qt::RightButton);
    sendMouse(QEvent::MouseButtonRelease, centre, Qt::RightButton, Qt::NoButton);
    EXPECT_EQ(launcher.started.size(), 2);
}

TEST_F(QuorvelWidgetWindowTest, ADragMovesTheWindowStartsNothingAndIsKept)
{
    addApplication();
    const QPoint before = window.pos();
    const QPoint start(20, 20);
    sendMouse(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    // Goes past the drag distance: if that is 10, the pointer is now 20 pixels to the right of the
    // press.
    sendMouse(
        QEvent::MouseMove, start + QPoint(QApplication::startDragDistance() + 10, 0), Qt::NoButton, Qt::LeftButton);
    sendMouse(QEvent::MouseMove, start + QPoint(60, 30), Qt::NoButton, Qt::LeftButton);
    sendMouse(QEvent::MouseButtonRelease, start + QPoint(60, 30), Qt::LeftButton, Qt::NoButton);
    EXPECT_TRUE(launcher.started.isEmpty());
    EXPECT_NE(window.pos(), before);
    // The new place may be stored some time after the release, so it is polled for up to three
    // seconds while events are processed.
    EXPECT_TRUE(QTest::qWaitFor([&] { return placement.position() == window.pos(); }, 3000));

    // The next press without a move is a tap again.
    sendMouse(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    sendMouse(QEvent::MouseButtonRelease, start, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(launcher.started.size(), 1);
}

TEST_F(QuorvelWidgetWindowTest, StaysInsideTheScreenAtStartAndWhenTheScreenChanges)
{
    QScreen *screen = QGuiApplication::primaryScreen();
    ASSERT_TRUE(screen);
    const QRect area = screen->availableGeometry();
    EXPECT_TRUE(area.contains(window.frameGeometry())) << window.x() << ',' << window.y();

    // Left where a larger screen used to be.
    window.move(area.right() + 500, area.bottom() + 500);
    // The signal is sent by hand with an unchanged area; the window has to come back in answer to
    // it.
    Q_EMIT screen->availableGeometryChanged(area);
    EXPECT_TRUE(area.contains(window.frameGeometry())) << window.x() << ',' << window.y();
    // QRect::right() is the last pixel inside, hence the + 1. For an area 1920 wide from 0 it is
    // 1919, and the window ends up at 1920 - 170 = 1750.
    EXPECT_EQ(window.pos(), QPoint(area.right() + 1 - 170, area.bottom() + 1 - 170));

    // A remembered place off every screen is brought back at the next start as well.
    placement.setPosition(QPoint(-4000, -4000));
    QuorvelWidgetWindow another { { launcher, programs.path(), placement, hints } };
    another.present();
    EXPECT_EQ(another.pos(), area.topLeft());
}

TEST_F(QuorvelWidgetWindowTest, TheMenuOffersTheSizesAndRemoval)
{
    // The caller owns the menu. The separator counts as an action too, so the sizes are at 0 and 1
    // and the removal is at 3.
    std::unique_ptr<QMenu> menu(window.createMenu());
    QStringList texts;
    for (const QAction *action : menu->actions())
        texts.append(action->isSeparator() ? QStringLiteral("—") : action->text());
    EXPECT_EQ(texts, (QStringList { "Маленький", "Средний", "—", "Убрать с рабочего стола" }));
    EXPECT_TRUE(menu->actions()[0]->isChecked());
    EXPECT_FALSE(menu->actions()[1]->isChecked());

    // From its first place in the top right corner, the larger size keeps the inset from the edge.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // On an area 1920 wide from 0 the window starts at x = 1726 and ends 24 pixels before the
    // edge. At 364 wide it must move to 1532 to keep those 24.
    window.move(area.right() + 1 - 170 - 24, area.top() + 24);
    menu->actions()[1]->trigger();
    EXPECT_EQ(window.size(), QSize(364, 170));
    EXPECT_EQ(window.pos(), QPoint(area.right() + 1 - 364 - 24, area.top() + 24));
    EXPECT_EQ(placement.family(), WidgetFamily::medium);
    std::unique_ptr<QMenu> again(window.createMenu());
    EXPECT_TRUE(again->actions()[1]->isChecked());
    EXPECT_FALSE(again->actions()[0]->isChecked());

    QSignalSpy removal(&window, &QuorvelWidgetWindow::removeRequested);
    again->actions()[3]->trigger();
    EXPECT_EQ(removal.count(), 1);
}

TEST(WidgetPlacement, KeepsTheWidgetInsideTheAvailableArea)
{
    // The area ends at x = 1920 and y = 30 + 1050 = 1080. A frame larger than the area cannot fit,
    // and then the top left corner wins: 3000 x 2000 goes to (0, 30).
    const QRect area(0, 30, 1920, 1050);
    const struct {
        QRect frame;
        QPoint expected;
    } cases[] = {
        { { 100, 100, 170, 170 }, { 100, 100 } },
        { { 1900, 100, 364, 170 }, { 1920 - 364, 100 } },
        { { -50, 0, 170, 170 }, { 0, 30 } },
        { { 5000, 5000, 170, 170 }, { 1920 - 170, 1080 - 170 } },
        { { 10, 10, 3000, 2000 }, { 0, 30 } },
    };
    for (const auto &each : cases)
        EXPECT_EQ(WidgetPlacement::keptInside(each.frame, area).topLeft(), each.expected) << each.frame.x();
}

TEST(WidgetPlacement, ANewSizeKeepsTheDistanceFromTheNearestEdges)
{
    // The first frame is at x = 1726, 24 from the right edge and far from the left, so the right
    // distance is kept: 1920 - 24 - 364 = 1532. The last one reaches 1970, 50 past the edge;
    // keeping that overhang would give 1606, but the result is held at 1556.
    const QRect area(0, 30, 1920, 1050);
    const QSize medium(364, 170);
    const struct {
        QRect frame;
        QPoint expected;
    } cases[] = {
        { { 1920 - 24 - 170, 30 + 24, 170, 170 }, { 1920 - 24 - 364, 30 + 24 } }, // top right
        { { 24, 30 + 24, 170, 170 }, { 24, 30 + 24 } }, // top left
        { { 1920 - 24 - 170, 1080 - 24 - 170, 170, 170 }, { 1920 - 24 - 364, 1080 - 24 - 170 } },
        { { 1800, 100, 170, 170 }, { 1920 - 364, 100 } }, // already past the edge: kept inside
    };
    for (const auto &each : cases)
        EXPECT_EQ(WidgetPlacement::resized(each.frame, medium, area).topLeft(), each.expected) << each.frame.x();
    // Back to the small size, the corner it keeps is the same.
    EXPECT_EQ(WidgetPlacement::resized(QRect(QPoint(1920 - 24 - 364, 54), medium), QSize(170, 170), area).topLeft(),
        QPoint(1920 - 24 - 170, 54));
}

TEST(WidgetPlacement, ReadsOnlyWhatItWrote)
{
    WidgetPlacement placement(WidgetPlacement::defaultFilePath());
    EXPECT_EQ(placement.family(), WidgetFamily::small);
    EXPECT_EQ(placement.position(), std::nullopt);
    placement.setFamily(WidgetFamily::medium);
    placement.setPosition(QPoint(-20, 40));
    // A new object has nothing in memory, so these values must come from the file, the negative
    // coordinate included.
    EXPECT_EQ(WidgetPlacement(WidgetPlacement::defaultFilePath()).family(), WidgetFamily::medium);
    EXPECT_EQ(WidgetPlacement(WidgetPlacement::defaultFilePath()).position(), QPoint(-20, 40));
    EXPECT_EQ(WidgetPlacement::defaultFilePath(), XdgPaths::configHome() + "/Quorvel/QuorvelWidget.conf");

    QFile file(WidgetPlacement::defaultFilePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Written behind the object's back, yet the same placement must notice it. A family it does
    // not know reads as small, and a position of one number reads as none.
    file.write("[General]\nfamily=large\nposition=10\n");
    file.close();
    EXPECT_EQ(placement.family(), WidgetFamily::small);
    EXPECT_EQ(placement.position(), std::nullopt);
}
