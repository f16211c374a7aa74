/*
 * Checks the places a wrapping row gives its parts at chosen widths. Each test sets the layout's
 * geometry directly, with the height the layout itself asks for at that width, and reads back the
 * widgets' rectangles; the host is never shown. The widths sit on either side of the points where
 * the arrangement changes.
 */
#include "ui/design/WrappingRowLayout.h"

#include <gtest/gtest.h>

#include <QWidget>

#include <memory>

using namespace Quorvel;

namespace {

// A leading part that needs 100 and two trailing parts of 80 × 20 and 60 × 40, 10 apart.
struct Row {
    std::unique_ptr<QWidget> host = std::make_unique<QWidget>();
    WrappingRowLayout *layout = new WrappingRowLayout(10, host.get());
    QWidget *leading = new QWidget(host.get());
    QWidget *first = new QWidget(host.get());
    QWidget *second = new QWidget(host.get());

    Row()
    {
        leading->setMinimumSize(100, 30);
        leading->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        first->setFixedSize(80, 20);
        second->setFixedSize(60, 40);
        layout->setLeadingWidget(leading);
        layout->addTrailingWidget(first);
        layout->addTrailingWidget(second);
    }

    // Asks for the height first, so the rectangle is as tall as the arrangement chosen for that
    // width.
    void place(int width) { layout->setGeometry(QRect(0, 0, width, layout->heightForWidth(width))); }
};

} // namespace

TEST(WrappingRow, OneLineWhileEverythingFitsTheLeadingPartTakingTheRoomLeft)
{
    Row row;
    row.place(400);
    EXPECT_TRUE(row.layout->isOneLine());
    EXPECT_EQ(row.layout->heightForWidth(400), 40);
    // The trailing parts and their gaps take 10 + 80 + 10 + 60 = 160. The line is 40 high, so the
    // 30 high leading part sits 5 down.
    EXPECT_EQ(row.leading->geometry(), QRect(0, 5, 400 - 160, 30));
    EXPECT_EQ(row.first->geometry(), QRect(250, 10, 80, 20)) << "centred on the line";
    EXPECT_EQ(row.second->geometry(), QRect(340, 0, 60, 40)) << "against the trailing edge";
    // Exactly enough: 100 + 10 + 80 + 10 + 60.
    row.place(260);
    EXPECT_TRUE(row.layout->isOneLine());
}

TEST(WrappingRow, WhereTheyDoNotFitTheTrailingPartsFollowBelowAgainstTheTrailingEdge)
{
    Row row;
    // One less than the 260 that fits on one line, so only the wrap can explain the new places.
    row.place(259);
    EXPECT_FALSE(row.layout->isOneLine());
    EXPECT_EQ(row.leading->geometry(), QRect(0, 0, 259, 30));
    // The trailing line is 80 + 10 + 60 = 150 wide and starts at y 40, below the leading 30 and a
    // gap of 10. The 20 high part is centred in its 40.
    EXPECT_EQ(row.first->geometry(), QRect(259 - 150, 40 + 10, 80, 20));
    EXPECT_EQ(row.second->geometry(), QRect(259 - 60, 40, 60, 40));
    EXPECT_EQ(row.layout->heightForWidth(259), 30 + 10 + 40);
    // Narrower than both trailing parts side by side: one to a line.
    row.place(120);
    EXPECT_EQ(row.first->geometry(), QRect(40, 40, 80, 20));
    EXPECT_EQ(row.second->geometry(), QRect(60, 70, 60, 40));
    EXPECT_EQ(row.layout->heightForWidth(120), 30 + 10 + 20 + 10 + 40);
    // The widest single part sets the minimum, since every part can have a line to itself.
    EXPECT_EQ(row.layout->minimumSize().width(), 100);
    // A hidden part takes no place.
    row.first->hide();
    // Without the first part and its gap the row needs 100 + 10 + 60 = 170, so 180 is enough for
    // one line.
    row.place(180);
    EXPECT_TRUE(row.layout->isOneLine());
    EXPECT_EQ(row.second->geometry(), QRect(120, 0, 60, 40));
}
