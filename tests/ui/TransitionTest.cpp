#include "DesignFixture.h"

#include "ui/design/Transition.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace Quorvel;

namespace {

// A window with a notice laid out in it and a sibling that must stay above the notice.
struct Stage : DesignFixture {
    QWidget *notice = new QWidget(window.get());
    QWidget *above = new QWidget(window.get());

    Stage()
    {
        Transition::setEnabled(true);
        window->resize(400, 300);
        notice->setGeometry(100, 200, 200, 60);
        notice->hide();
        above->setGeometry(0, 0, 50, 50);
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    // The covering picture of the notice's transition: the widget directly above it.
    QWidget *cover() const
    {
        const QObjectList children = window->children();
        const qsizetype index = children.indexOf(notice);
        QWidget *next = index + 1 < children.size() ? qobject_cast<QWidget *>(children[index + 1]) : nullptr;
        return next && next != above && next->testAttribute(Qt::WA_TransparentForMouseEvents) ? next : nullptr;
    }
};

const Movement fromBelow { QPointF(0, 100), 1, { 0.32, 0.82 } };

} // namespace

TEST(Transition, TheWidgetIsInPlaceAtOnceWhileItsPictureComesIn)
{
    Stage stage;
    Transition::show(stage.notice, fromBelow);
    EXPECT_TRUE(stage.notice->isVisible());
    EXPECT_EQ(stage.notice->geometry(), QRect(100, 200, 200, 60));
    QWidget *cover = stage.cover();
    ASSERT_NE(cover, nullptr);
    // The picture's way from below the window's edge is clipped to the window; what lay above stays above.
    EXPECT_EQ(cover->geometry(), QRect(100, 200, 200, 100));
    EXPECT_GT(stage.window->children().indexOf(stage.above), stage.window->children().indexOf(cover));
    QPointer<QWidget> watched(cover);
    EXPECT_TRUE(QTest::qWaitFor([&] { return watched.isNull(); }, 3000));
    EXPECT_TRUE(stage.notice->isVisible());
}

TEST(Transition, LeavingHidesAtOnceAndANewEntranceReplacesTheExit)
{
    Stage stage;
    stage.notice->show();
    Transition::hide(stage.notice, fromBelow);
    EXPECT_FALSE(stage.notice->isVisible());
    QPointer<QWidget> exit(stage.cover());
    ASSERT_FALSE(exit.isNull());
    Transition::show(stage.notice, fromBelow);
    EXPECT_TRUE(exit.isNull());
    EXPECT_TRUE(stage.notice->isVisible());
}

TEST(Transition, AResizeOrADisabledSwitchLeavesNoPicture)
{
    Stage stage;
    Transition::show(stage.notice, fromBelow);
    QPointer<QWidget> cover(stage.cover());
    ASSERT_FALSE(cover.isNull());
    stage.window->resize(500, 300);
    EXPECT_TRUE(QTest::qWaitFor([&] { return cover.isNull(); }));

    stage.notice->hide();
    Transition::setEnabled(false);
    Transition::show(stage.notice, fromBelow);
    EXPECT_TRUE(stage.notice->isVisible());
    EXPECT_EQ(stage.cover(), nullptr);
}

TEST(Transition, ReducedMotionOnlyFadesInPlace)
{
    Stage stage;
    stage.system.set(false, true);
    Transition::show(stage.notice, fromBelow);
    QWidget *cover = stage.cover();
    ASSERT_NE(cover, nullptr);
    EXPECT_EQ(cover->geometry(), stage.notice->geometry());
}
