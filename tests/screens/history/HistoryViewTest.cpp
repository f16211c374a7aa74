/*
 * Seeds a journal, runs the history page on a real store and checks what each row shows and
 * offers. Each test fills the library of a HistoryScreen and then calls start(), which writes that
 * library out and loads the store from it. Seeding has to be finished by then, because later edits
 * to the library member do not reach the running store. Clicks and clock advances then act on the
 * live screen, and the results are read back through the rows and the store's state.
 */
#include "HistoryScreen.h"

#include "ui/screens/common/MenuTextButton.h"

#include "core/library/LibraryState.h"
#include "ui/design/QuorvelButton.h"
#include "ui/design/SurfaceCard.h"
#include "ui/design/TokenLabel.h"
#include "ui/screens/common/SymbolTile.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using namespace QuorvelTest;

namespace {

using Control = HistoryRow::Control;

TEST(HistoryView, EachRowOffersTheWayBackItsIdentifiersAllow)
{
    // The two closed-tab flags pick the event's closedTabID: the id of a tab that is in the
    // recently closed list, a fresh id that the list does not hold, or no id when both are false.
    // If both were set, the fresh id would win, since it is assigned last.
    struct Case {
        const char *name;
        bool closedTabRestorable;
        bool closedTabGone;
        bool withSnapshot;
        HistoryEventKind kind;
        Control expected;
    };
    // The first two cases both carry a snapshot and differ in whether the closed tab can still
    // return. A restorable tab takes precedence and gives bringBack; once it is gone the same
    // snapshot gives restore.
    const Case cases[] = {
        { "restorable closed tab and a snapshot", true, false, true, HistoryEventKind::closedTabs, Control::bringBack },
        { "closed tab gone, snapshot kept", false, true, true, HistoryEventKind::closedTabs, Control::restore },
        { "closed tab gone, no snapshot", false, true, false, HistoryEventKind::closedTabs, Control::none },
        { "restored without identifiers", false, false, false, HistoryEventKind::restored, Control::none },
        { "connector error without identifiers", false, false, false, HistoryEventKind::connectorError, Control::none },
    };

    HistoryScreen screen;
    const QDateTime now = screen.now();
    BrowserTab closed = tabAt(QStringLiteral("Закрытая"), QStringLiteral("https://closed.example/"), now);
    Snapshot snapshot;
    snapshot.id = QUuid::createUuid();
    snapshot.modeID = screen.mode().id;
    snapshot.tabs = screen.mode().tabs;
    snapshot.createdAt = now;
    screen.library.snapshots.append(snapshot);
    for (const Case &each : cases) {
        std::optional<QUuid> closedID;
        if (each.closedTabRestorable)
            closedID = closed.id;
        if (each.closedTabGone)
            closedID = QUuid::createUuid();
        // Every event gets the same time, so the checks below rely on rows of equal age keeping
        // the order of the journal: row 0 answers to case 0, row 4 to case 4.
        screen.library.history.append(makeEvent(QString::fromUtf8(each.name), now.addSecs(-60),
            each.withSnapshot ? std::optional(snapshot.id) : std::nullopt, closedID, each.kind));
    }
    screen.library.recentlyClosedTabs.append(closed);
    screen.start();

    // Stops the test on a wrong count, because row() yields null past the end and the loop
    // dereferences it.
    ASSERT_EQ(screen.view->rows().size(), std::size(cases));
    for (size_t index = 0; index < std::size(cases); ++index) {
        const Case &each = cases[index];
        SCOPED_TRACE(each.name);
        HistoryRow *row = screen.row(int(index));
        EXPECT_EQ(row->titleText(), QString::fromUtf8(each.name));
        EXPECT_EQ(row->tile()->symbol(), symbol(each.kind));
        EXPECT_EQ(row->control(), each.expected);
        // A row may have no button at all or a hidden one, and both count as not offered. The null
        // check has to come first.
        EXPECT_EQ(row->bringBackButton() && !row->bringBackButton()->isHidden(), each.expected == Control::bringBack);
        EXPECT_EQ(row->restoreButton() && !row->restoreButton()->isHidden(), each.expected == Control::restore);
        if (each.expected == Control::restore) {
            const QList<QAction *> items = row->restoreMenu()->actions();
            ASSERT_EQ(items.size(), 2);
            EXPECT_EQ(items[0]->text(), QStringLiteral("Восстановить полностью"));
            EXPECT_EQ(items[1]->text(), QStringLiteral("Выбрать вкладки…"));
            EXPECT_EQ(row->restoreButton()->popupMode(), QToolButton::InstantPopup);
        }
        // Dividers stand between rows only. With five cases, indexes 0 to 3 have one and index 4
        // does not, as 5 < 5 is false.
        EXPECT_EQ(row->hasDivider(), index + 1 < std::size(cases));
    }
}

TEST(HistoryView, WithoutTheClosedTabsListTheSnapshotRuleHolds)
{
    HistoryScreen screen;
    Snapshot snapshot;
    snapshot.id = QUuid::createUuid();
    snapshot.modeID = screen.mode().id;
    snapshot.createdAt = screen.now();
    screen.library.snapshots.append(snapshot);
    // Both events name a closed tab that the empty list cannot hold, and both keep the helper's
    // default kind, switchMode. The control therefore follows from the snapshot id alone: present
    // in row 0, absent in row 1.
    screen.library.history.append(
        makeEvent(QStringLiteral("С обоими"), screen.now(), snapshot.id, QUuid::createUuid()));
    screen.library.history.append(makeEvent(QStringLiteral("Без снимка"), screen.now(), {}, QUuid::createUuid()));
    ASSERT_TRUE(screen.library.recentlyClosedTabs.isEmpty());
    screen.start();
    EXPECT_EQ(screen.row(0)->control(), Control::restore);
    EXPECT_EQ(screen.row(1)->control(), Control::none);
    EXPECT_FALSE(screen.row(1)->hasDivider());
}

TEST(HistoryView, AnEmptyJournalShowsTheCardAndNothingElse)
{
    HistoryScreen screen;
    screen.start();
    EXPECT_TRUE(screen.view->rows().isEmpty());
    EXPECT_EQ(screen.view->card()->contentLayout()->count(), 0);
    // Empty, the card still shows as one: as tall as a row.
    QCoreApplication::processEvents();
    EXPECT_GE(screen.view->card()->height(), 74);
    EXPECT_EQ(screen.view->title(), QStringLiteral("История"));
    // Nothing but the page's own title and subtitle is written on it.
    const QList<QLabel *> labels = screen.view->findChildren<QLabel *>();
    // The search goes through all descendants, so a placeholder text anywhere on the page would
    // raise the count.
    EXPECT_EQ(labels.size(), 2);
}

TEST(HistoryView, TextsFromTheJournalShowAsTyped)
{
    HistoryScreen screen;
    screen.library.history.append(makeEvent(QStringLiteral("<img src=x>"), screen.now()));
    // makeEvent writes a fixed detail, so the markup is put in after the event is in the journal
    // and before start() saves it.
    screen.library.history.front().detail = QStringLiteral("<b>жирный</b> & обычный");
    screen.start();
    HistoryRow *row = screen.row(0);
    // A QLabel left on its default format guesses whether a text is rich and would render this
    // title as markup instead of showing it.
    EXPECT_EQ(row->titleLabel()->textFormat(), Qt::PlainText);
    EXPECT_EQ(row->titleText(), QStringLiteral("<img src=x>"));
    EXPECT_EQ(row->detailText(), QStringLiteral("<b>жирный</b> & обычный"));
    EXPECT_FALSE(row->hasDivider());
}

TEST(HistoryView, BringingBackAClosedTabPutsItFirstInTheInboxAndUpdatesTheRowsInPlace)
{
    HistoryScreen screen;
    BrowserTab closed = tabAt(QStringLiteral("Черновик"), QStringLiteral("https://draft.example/"), screen.now());
    // Starts as core so that the temporary role expected after the return proves that the role was
    // reset, not carried over.
    closed.role = TabRole::core;
    screen.library.recentlyClosedTabs.append(closed);
    screen.library.inbox.append(tabAt(QStringLiteral("Старая"), QStringLiteral("https://old.example/"), screen.now()));
    screen.library.history.append(makeEvent(
        QStringLiteral("Временная вкладка закрыта"), screen.now(), {}, closed.id, HistoryEventKind::closedTabs));
    screen.start();

    HistoryRow *closedRow = screen.row(0);
    ASSERT_EQ(closedRow->control(), Control::bringBack);
    // One click changes both sides: the tab enters the inbox ahead of the old one, and a new event
    // goes on top of the journal.
    QTest::mouseClick(closedRow->bringBackButton(), Qt::LeftButton);

    const PersistedState &state = screen.store->state();
    ASSERT_EQ(state.inbox.size(), 2);
    EXPECT_EQ(state.inbox.front().id, closed.id);
    EXPECT_EQ(state.inbox.front().role, TabRole::temporary);
    ASSERT_EQ(screen.view->rows().size(), 2);
    EXPECT_EQ(screen.row(0)->titleText(), QStringLiteral("Временная вкладка восстановлена"));
    EXPECT_EQ(screen.row(0)->control(), Control::none);
    EXPECT_TRUE(screen.row(0)->hasDivider());
    // The same row object, now below the new one, without its button.
    EXPECT_EQ(screen.row(1), closedRow);
    EXPECT_EQ(closedRow->control(), Control::none);
    EXPECT_TRUE(closedRow->bringBackButton()->isHidden());
    EXPECT_FALSE(closedRow->hasDivider());
}

TEST(HistoryView, TimesCountOnOnceAMinuteOnlyWhileShown)
{
    HistoryScreen screen;
    screen.library.history.append(makeEvent(QStringLiteral("Переключение"), screen.now()));
    screen.start();
    HistoryRow *row = screen.row(0);
    EXPECT_EQ(row->timeText(), QStringLiteral("только что"));
    EXPECT_TRUE(screen.view->refreshesTimes());

    // Counts the store's publications, to show that the row's text moves on by the view's own
    // timer without any state change.
    QSignalSpy published(&screen.store->libraryState(), &LibraryState::stateChanged);
    screen.fixture.harness.clock.advance(std::chrono::minutes(3));
    EXPECT_EQ(row->timeText(), QStringLiteral("3 минуты назад"));
    EXPECT_EQ(published.count(), 0);

    // Hiding must cancel exactly one timer, so the count is compared with the one taken just
    // before instead of a fixed number; the store may have timers of its own.
    const int pending = screen.fixture.harness.clock.pendingTimers();
    screen.view->hide();
    EXPECT_FALSE(screen.view->refreshesTimes());
    EXPECT_EQ(screen.fixture.harness.clock.pendingTimers(), pending - 1);
    // Two more minutes pass while hidden and the text stays at three. On showing, it is computed
    // from the event's time again: 3 + 2 = 5 minutes.
    screen.fixture.harness.clock.advance(std::chrono::minutes(2));
    EXPECT_EQ(row->timeText(), QStringLiteral("3 минуты назад"));
    // Shown again, it catches up at once.
    screen.view->show();
    EXPECT_EQ(row->timeText(), QStringLiteral("5 минут назад"));
    EXPECT_TRUE(screen.view->refreshesTimes());
}

} // namespace
