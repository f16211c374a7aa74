/*
 * Checks the compact tab row under a design fixture: what it shows for a tab, how it takes a
 * changed tab, and how it shares out its width. The row is updated through setTab() and must keep
 * its child widgets, so pointers taken earlier stay usable. The width test lays the row out in a
 * window and resizes that window.
 */
#include "DesignFixture.h"

#include "ui/design/Pills.h"
#include "ui/design/QuorvelButton.h"
#include "ui/screens/common/CompactTabRow.h"
#include "ui/screens/common/ElidedLabel.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QVBoxLayout>

using namespace Quorvel;

namespace {

BrowserTab sampleTab()
{
    BrowserTab tab;
    tab.id = QUuid::createUuid();
    // Markup in the title shows whether the row displays it as typed.
    tab.title = QStringLiteral("<b>Отчёт</b> & заметки");
    tab.url = QStringLiteral("https://docs.example.org/report");
    tab.domain = QStringLiteral("docs.example.org");
    tab.role = TabRole::session;
    return tab;
}

TEST(CompactTabRow, FollowsItsTabInPlace)
{
    DesignFixture fixture;
    auto *row = new CompactTabRow(sampleTab(), fixture.window.get());
    auto *button = new QuorvelButton(QStringLiteral("Вернуть сейчас"), QuorvelButton::Kind::quiet);
    // The button is created without a parent; adding it makes the row its parent, and the update
    // below must not change that.
    row->addTrailingWidget(button);
    EXPECT_EQ(row->titleLabel()->text(), QStringLiteral("<b>Отчёт</b> & заметки"));
    EXPECT_EQ(row->titleLabel()->textFormat(), Qt::PlainText);
    EXPECT_EQ(row->rolePill()->title(), title(TabRole::session));
    EXPECT_FALSE(row->showsSleepingBadge());
    EXPECT_TRUE(row->trailingText().isEmpty());

    BrowserTab changed = row->tab();
    changed.title = QStringLiteral("Новый заголовок");
    changed.domain = QStringLiteral("example.com");
    changed.role = TabRole::reference;
    changed.isSleeping = true;
    // Taken before the update and compared afterwards, to prove that the label was reused. The
    // name hides the title() function, hence the qualified call further down.
    ElidedLabel *title = row->titleLabel();
    row->setTab(changed);
    row->setTrailingText(QStringLiteral("15 дек., 09:00"));

    EXPECT_EQ(row->titleLabel(), title);
    EXPECT_EQ(title->fullText(), QStringLiteral("Новый заголовок"));
    EXPECT_EQ(row->domainLabel()->fullText(), QStringLiteral("example.com"));
    EXPECT_EQ(row->rolePill()->title(), Quorvel::title(TabRole::reference));
    EXPECT_TRUE(row->showsSleepingBadge());
    EXPECT_EQ(row->trailingText(), QStringLiteral("15 дек., 09:00"));
    EXPECT_EQ(button->parentWidget(), row);
    EXPECT_EQ(row->accessibleName(), QStringLiteral("Новый заголовок, example.com"));
}

TEST(CompactTabRow, ALongTitleEndsInAnEllipsisOnlyWhenTheRowHasNoRoom)
{
    DesignFixture fixture;
    BrowserTab tab = sampleTab();
    tab.title = QStringLiteral("Сравнительная таблица тарифов конкурентов за третий квартал");
    auto *layout = new QVBoxLayout(fixture.window.get());
    auto *row = new CompactTabRow(tab);
    layout->addWidget(row);

    fixture.window->resize(900, 80);
    fixture.window->show();
    EXPECT_FALSE(row->titleLabel()->isElided());
    EXPECT_EQ(row->titleLabel()->text(), tab.title);

    // At 260 pixels the title gives way and the role pill does not. text() returns the shortened
    // form, while the accessible name keeps the full title for screen readers.
    fixture.window->resize(260, 80);
    QCoreApplication::processEvents();
    EXPECT_TRUE(row->titleLabel()->isElided());
    EXPECT_TRUE(row->titleLabel()->text().endsWith(QStringLiteral("…")));
    EXPECT_EQ(row->titleLabel()->accessibleName(), tab.title);
    // The role keeps its whole width.
    EXPECT_GE(row->rolePill()->width(), row->rolePill()->sizeHint().width());
}

} // namespace
