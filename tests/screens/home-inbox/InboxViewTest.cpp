/*
 * Drives the inbox page through its row buttons, menus, keys and date sheet, then checks both what
 * the page shows and what the store holds. inboxLibrary() builds the saved state, ScreenFixture
 * gives a store over it, and where return times matter the harness clock is set before the page is
 * shown, because the split into waiting and postponed tabs depends on the time. Helpers find tabs
 * by title in the store's current inbox and rows by tab id, so a lookup after an edit gives the
 * present state. Row lists are checked straight after an edit; layout, scrolling and the sheet's
 * closing get a pass of the event loop first.
 */
#include "EditsHarness.h"
#include "ScreenFixture.h"

#include "core/edits/InboxEdits.h"
#include "core/edits/InboxReturnTimes.h"
#include "ui/design/Pills.h"
#include "ui/design/SectionHeading.h"
#include "ui/screens/ScreenPages.h"
#include "ui/screens/common/CompactTabRow.h"
#include "ui/screens/inbox/InboxDateSheet.h"
#include "ui/screens/inbox/InboxLists.h"
#include "ui/screens/inbox/InboxRows.h"
#include "ui/screens/inbox/InboxView.h"
#include "ui/shell/MainShellView.h"
#include "ui/shell/SidebarView.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDateTimeEdit>
#include <QMenu>
#include <QScrollBar>
#include <QTest>

using namespace Quorvel;
using namespace QuorvelTest;

namespace {

const QDateTime start(QDate(2025, 3, 12), QTime(14, 30), Qt::UTC); // a Wednesday

// "Работа" (active), "Чтение & заметки" and the archived "Архив"; the inbox holds A, B, C and D
// waiting for review and P, postponed for two hours.
PersistedState inboxLibrary(bool withTabs = true)
{
    // The archived mode starts as a copy of the second one, so it needs an id of its own: tabs and
    // modes are told apart by id, not by name.
    PersistedState library = twoModeLibrary(start);
    library.modes[1].name = QStringLiteral("Чтение & заметки");
    WorkMode archived = library.modes[1];
    archived.id = QUuid::createUuid();
    archived.name = QStringLiteral("Архив");
    archived.isArchived = true;
    library.modes.append(archived);
    // Without tabs the modes are still there, so a test can append an inbox of its own.
    if (!withTabs)
        return library;
    for (const char *title : { "A", "B", "C", "D", "P" }) {
        BrowserTab tab = makeTab(QString::fromLatin1(title), QStringLiteral("inbox.example"), start);
        tab.url = QStringLiteral("https://inbox.example/") + QString::fromLatin1(title);
        tab.role = TabRole::temporary;
        // The title is a const char pointer; comparing it directly would compare addresses, so it
        // is wrapped to compare the text.
        if (QByteArray(title) == "P")
            tab.postponedUntil = start.addSecs(7200);
        library.inbox.append(tab);
    }
    return library;
}

QStringList titles(const QList<BrowserTab> &tabs)
{
    QStringList result;
    for (const BrowserTab &tab : tabs)
        result.append(tab.title);
    return result;
}

// The first tab with the title wins, so titles must differ within a test. An unknown title gives a
// null id.
QUuid idOf(AppStore &store, const QString &title)
{
    for (const BrowserTab &tab : store.state().inbox) {
        if (tab.title == title)
            return tab.id;
    }
    return {};
}

// An id that has neither kind of row is left out, so a row the page failed to make shows as a
// shorter list in the comparison.
QStringList rowTitles(InboxView &view, const QList<QUuid> &ids)
{
    QStringList result;
    for (const QUuid &id : ids) {
        if (InboxRow *row = view.row(id))
            result.append(row->tab().title);
        else if (PostponedRow *later = view.postponedRow(id))
            result.append(later->tab().title);
    }
    return result;
}

// The action at the end of a path of menu texts, as the menu shows it when it opens.
QAction *menuAction(QMenu *menu, const QStringList &path)
{
    // The menu is not really opened, so the signal is sent by hand to let entries that are made on
    // opening appear.
    emit menu->aboutToShow();
    for (QAction *action : menu->actions()) {
        if (action->text() != path.front())
            continue;
        if (path.size() == 1)
            return action;
        // Each level takes one text off the path: { "Отложить", "На час" } finds the submenu first
        // and then looks for "На час" inside it. An entry without a submenu ends the search with
        // null. The path must not be empty.
        return action->menu() ? menuAction(action->menu(), path.mid(1)) : nullptr;
    }
    return nullptr;
}

// Separators come out as a dash, so their places are compared along with the texts.
QStringList actionTexts(QMenu *menu)
{
    QStringList texts;
    for (QAction *action : menu->actions())
        texts.append(action->isSeparator() ? QStringLiteral("—") : action->text());
    return texts;
}

// Works on a tab that has a row in the visible list. A failed ASSERT returns from this helper
// alone; the calling test goes on, and its later expectations may fail as a consequence.
void trigger(InboxView &view, AppStore &store, const QString &tab, const QStringList &path)
{
    InboxRow *row = view.row(idOf(store, tab));
    ASSERT_TRUE(row) << tab.toStdString();
    QAction *action = menuAction(row->menu(), path);
    ASSERT_TRUE(action) << path.join(" → ").toStdString();
    action->trigger();
}

// The pointer leads into the store's own list, so it is good only until the inbox changes; ask
// again after an edit. Null means that the tab has left the inbox.
const BrowserTab *inboxTab(AppStore &store, const QString &title)
{
    for (const BrowserTab &tab : store.state().inbox) {
        if (tab.title == title)
            return &tab;
    }
    return nullptr;
}

// The archived mode "Архив" must be missing from the move targets, and the texts are compared as
// whole lists, so an extra entry fails as well as a missing one.
TEST(InboxView, TheTriageMenuOffersItsEntriesAndEveryModeNotArchived)
{
    ScreenFixture fixture(inboxLibrary());
    fixture.shell.harness.clock.setNow(start);
    auto view = fixture.show<InboxView>();
    QMenu *menu = view->row(idOf(*fixture.store, "A"))->menu();
    emit menu->aboutToShow();
    EXPECT_EQ(actionTexts(menu),
        (QStringList { "Сохранить как справочную", "Отложить", "Переместить в другой режим", "—", "Закрыть" }));
    // menuAction() announces the outer menu only, not the submenu it returns, so the submenu's
    // entries must exist by the time the outer menu is about to show.
    EXPECT_EQ(actionTexts(menuAction(menu, { "Отложить" })->menu()),
        (QStringList { "На час", "До завтра", "До понедельника", "—", "Выбрать дату…" }));
    // The active mode too; "&" shown as itself.
    EXPECT_EQ(actionTexts(menuAction(menu, { "Переместить в другой режим" })->menu()),
        (QStringList { "Работа", "Чтение && заметки" }));
}

// The steps build on each other: A, B, C and D leave the waiting list one by one until P alone is
// left, which sets up the empty state and then the return of P.
TEST(InboxView, RowActionsReachTheStore)
{
    ScreenFixture fixture(inboxLibrary());
    AppStore &store = *fixture.store;
    fixture.shell.harness.clock.setNow(start);
    auto view = fixture.show<InboxView>();
    // Both ids are kept to show further down that saving tabs into the modes neither replaces nor
    // reorders them.
    const QUuid work = store.state().modes[0].id;
    const QUuid reading = store.state().modes[1].id;
    EXPECT_EQ(rowTitles(*view, view->visibleTabIDs()), (QStringList { "A", "B", "C", "D" }));
    EXPECT_EQ(rowTitles(*view, view->postponedTabIDs()), (QStringList { "P" }));

    view->row(idOf(store, "A"))->saveButton()->click();
    EXPECT_EQ(store.toast(), QStringLiteral("Сохранено в «Работа»"));
    // A saved tab goes to the end of the active mode. The plain save button gives it the session
    // role, while the menu entry below gives the reference role.
    EXPECT_EQ(store.state().modes[0].tabs.back().title, "A");
    EXPECT_EQ(store.state().modes[0].tabs.back().role, TabRole::session);

    trigger(*view, store, "B", { "Сохранить как справочную" });
    EXPECT_EQ(store.state().modes[0].tabs.back().title, "B");
    EXPECT_EQ(store.state().modes[0].tabs.back().role, TabRole::reference);

    // The path uses the menu's raw text with the doubled "&"; the toast is no menu text and has a
    // single one.
    trigger(*view, store, "C", { "Переместить в другой режим", "Чтение && заметки" });
    EXPECT_EQ(store.toast(), QStringLiteral("Сохранено в «Чтение & заметки»"));
    EXPECT_EQ(store.state().modes[1].tabs.back().title, "C");
    EXPECT_EQ(store.state().modes[1].id, reading);
    EXPECT_EQ(store.state().modes[0].id, work);

    trigger(*view, store, "D", { "Закрыть" });
    // P is postponed, so it stays in the inbox although nothing is waiting for review any more.
    EXPECT_EQ(titles(store.state().inbox), (QStringList { "P" }));
    ASSERT_FALSE(store.state().recentlyClosedTabs.isEmpty());
    EXPECT_EQ(store.state().recentlyClosedTabs.front().title, "D");
    EXPECT_EQ(store.state().history.front().kind, HistoryEventKind::closedTabs);
    EXPECT_EQ(store.state().history.front().detail, "D");
    EXPECT_TRUE(view->visibleTabIDs().isEmpty());
    // With P still to come back the page promises its return; an inbox with no tabs at all shows
    // other texts, checked in EmptyStatesAndTheCount.
    EXPECT_EQ(textsIn(view->emptyState()),
        (QStringList { "Сейчас ничего не требует внимания", "Отложенные вкладки вернутся сами в выбранное время." }));

    view->postponedRow(idOf(store, "P"))->resumeButton()->click();
    EXPECT_EQ(store.toast(), QStringLiteral("Вкладка возвращена на разбор"));
    // Resuming clears the return time instead of setting it to now.
    EXPECT_FALSE(inboxTab(store, "P")->postponedUntil);
    EXPECT_EQ(rowTitles(*view, view->visibleTabIDs()), (QStringList { "P" }));
    EXPECT_TRUE(view->postponedSection()->isHidden());
    // The change is in the state file by now too, not just in memory.
    EXPECT_EQ(readStateFile().inbox.front().title, "P");
}

// Rows come and go as the store publishes; Tab and Shift+Tab still walk the rows as the page shows
// them: the row of a tab brought back from the postponed list, listed first, comes first.
TEST(InboxView, TabWalksTheRowsInTheOrderShown)
{
    ScreenFixture fixture(inboxLibrary());
    AppStore &store = *fixture.store;
    fixture.shell.harness.clock.setNow(start);
    auto view = fixture.show<InboxView>();
    // Keyboard focus belongs to the active window; before that QApplication::focusWidget() can be
    // null and the key clicks would have no target.
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    view->postponedRow(idOf(store, "P"))->resumeButton()->click();
    // P was last in the inbox, and resuming puts it first. Its row is therefore the newest widget
    // but the first one shown, so a tab order by creation would visit it last.
    ASSERT_EQ(rowTitles(*view, view->visibleTabIDs()), (QStringList { "P", "A", "B", "C", "D" }));
    // The new row shows once the event loop has laid the list out.
    QCoreApplication::processEvents();

    InboxRow *first = view->row(idOf(store, "P"));
    InboxRow *second = view->row(idOf(store, "A"));
    // From the page itself to its first control, then along the first row and on to the next.
    view->setFocus(Qt::TabFocusReason);
    const QList<QWidget *> walk { first->selectionBox(), first->saveButton(), first->menuButton(),
        second->selectionBox() };
    for (QWidget *expected : walk) {
        // Each key goes to the widget that has the focus now, so one wrong stop also throws off
        // the steps after it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), expected);
    }
    // The walk ended on the second row's selection box, so one step back must cross the row border
    // to the last control of the first row.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), first->menuButton());
}

TEST(InboxView, PostponingFromTheRowMenu)
{
    // The zone is pinned before the table is filled, since its local times are converted there.
    // Berlin is an hour ahead of UTC on these dates, so 09:00 on the 13th is 08:00 UTC. "На час"
    // counts from the clock instead: 14:30 UTC gives 15:30 UTC.
    const QuorvelTest::PinnedZone zone("Europe/Berlin");
    const struct {
        const char *entry;
        QDateTime until;
    } rows[] = {
        { "На час", start.addSecs(3600) },
        { "До завтра", QDateTime(QDate(2025, 3, 13), QTime(9, 0), Qt::LocalTime).toUTC() },
        { "До понедельника", QDateTime(QDate(2025, 3, 17), QTime(9, 0), Qt::LocalTime).toUTC() },
    };
    ScreenFixture fixture(inboxLibrary());
    AppStore &store = *fixture.store;
    fixture.shell.harness.clock.setNow(start);
    auto view = fixture.show<InboxView>();
    const QStringList tabs { "A", "B", "C" };
    for (int index = 0; index < 3; ++index) {
        SCOPED_TRACE(rows[index].entry);
        trigger(*view, store, tabs[index], { "Отложить", QString::fromUtf8(rows[index].entry) });
        const BrowserTab *postponed = inboxTab(store, tabs[index]);
        ASSERT_TRUE(postponed);
        EXPECT_EQ(postponed->postponedUntil, rows[index].until);
        // A postponed tab moves to the end of the inbox. After the three rounds the order is D, P,
        // A, B, C, which the checks at the end of the test rely on.
        EXPECT_EQ(store.state().inbox.back().title, tabs[index]);
        EXPECT_TRUE(store.toast().startsWith(QStringLiteral("Вкладка вернётся ")));
        PostponedRow *row = view->postponedRow(postponed->id);
        ASSERT_TRUE(row);
        EXPECT_EQ(row->tabRow()->trailingText(), InboxLists::returnTimeText(rows[index].until, QLocale::system()));
    }
    // By return time: the hour, P, tomorrow, Monday.
    EXPECT_EQ(rowTitles(*view, view->postponedTabIDs()), (QStringList { "A", "P", "B", "C" }));
    EXPECT_EQ(textsIn(view->postponedSection()).mid(0, 2),
        (QStringList { "Отложенные", "4 вкладки вернутся на разбор автоматически" }));
    // The count takes in postponed tabs: D is waiting and four are postponed, which makes 5.
    EXPECT_EQ(view->countLabel()->text(), QStringLiteral("На разбор: 5"));

    // When its time comes a tab is back in the list, in inbox order: P was postponed before A.
    fixture.shell.harness.clock.setNow(start.addSecs(3600));
    // Closing D is the edit that makes the page take in the new time. A is due at exactly this
    // second and counts as back, while P has another hour to go.
    store.inboxEdits().close(*inboxTab(store, "D"));
    EXPECT_EQ(rowTitles(*view, view->visibleTabIDs()), (QStringList { "A" }));
    fixture.shell.harness.clock.setNow(start.addSecs(3601));
    // A leaves the inbox and P is not due before 7200 seconds, so the list is empty for now.
    store.inboxEdits().moveTabToActive(*inboxTab(store, "A"), TabRole::session);
    EXPECT_TRUE(view->visibleTabIDs().isEmpty());
    fixture.shell.harness.clock.setNow(start.addSecs(7200));
    // Undo takes back the last edit alone: A returns to its place behind P, and D stays closed. By
    // now P is due too, so both are listed.
    store.undo();
    EXPECT_EQ(rowTitles(*view, view->visibleTabIDs()), (QStringList { "P", "A" }));
}

// Three bulk actions run in turn on one page, and after each the selection must be empty, or the
// next one would start with leftover ticks.
TEST(InboxView, BulkActionsTakeTheTickedRowsAndEmptyTheSelection)
{
    ScreenFixture fixture(inboxLibrary());
    AppStore &store = *fixture.store;
    fixture.shell.harness.clock.setNow(start);
    auto view = fixture.show<InboxView>();
    // The row is looked up on each call because rows come and go with every edit; the title must
    // be in the visible list.
    const auto tick = [&](const QString &title) { view->row(idOf(store, title))->selectionBox()->click(); };
    EXPECT_TRUE(view->saveSelectedButton()->isHidden());
    EXPECT_FALSE(view->selectionPill());

    tick("A");
    tick("C");
    tick("D");
    // The second click on D takes its tick off again, which leaves A and C: "Выбрано: 2".
    tick("D");
    EXPECT_EQ(view->selectionPill()->title(), QStringLiteral("Выбрано: 2"));
    EXPECT_TRUE(view->row(idOf(store, "C"))->selectionBox()->isChecked());
    EXPECT_FALSE(view->row(idOf(store, "D"))->selectionBox()->isChecked());
    EXPECT_EQ(textsIn(view->findChild<QWidget *>("inboxHeader")),
        (QStringList { "На разбор: 5", "Закрытая вкладка попадёт в историю, откуда её можно восстановить.",
            "Выбрано: 2", "Сохранить выбранные", "Закрыть выбранные", "Отложить" }));
    view->saveSelectedButton()->click();
    EXPECT_EQ(store.toast(), QStringLiteral("2 вкладки сохранено в «Работа»"));
    EXPECT_EQ(titles(store.state().inbox), (QStringList { "B", "D", "P" }));
    EXPECT_TRUE(view->selection().isEmpty());
    EXPECT_FALSE(view->selectionPill());
    EXPECT_TRUE(view->closeSelectedButton()->isHidden());

    tick("B");
    tick("D");
    view->closeSelectedButton()->click();
    EXPECT_EQ(store.toast(), QStringLiteral("2 вкладки закрыто · доступно восстановление"));
    EXPECT_EQ(titles(store.state().inbox), (QStringList { "P" }));
    // Tabs closed together keep their inbox order at the front of the list, B before D.
    EXPECT_EQ(titles(store.state().recentlyClosedTabs.mid(0, 2)), (QStringList { "B", "D" }));

    // Resuming gives P a row in the visible list at once, so it can be ticked without a pass of
    // the event loop.
    store.inboxEdits().resume(*inboxTab(store, "P"));
    tick("P");
    QAction *hour = menuAction(qobject_cast<QToolButton *>(view->postponeSelectedButton())->menu(), { "На час" });
    ASSERT_TRUE(hour);
    hour->trigger();
    EXPECT_EQ(store.toast(), QStringLiteral("Отложено вкладок: 1"));
    EXPECT_EQ(inboxTab(store, "P")->postponedUntil, start.addSecs(3600));
    EXPECT_TRUE(view->selection().isEmpty());

    store.inboxEdits().resume(*inboxTab(store, "P"));
    tick("P");
    menuAction(view->postponeSelectedButton()->menu(), { "До завтра" })->trigger();
    // No zone is pinned in this test, so the expected morning is worked out by the same function
    // rather than written as a fixed time.
    EXPECT_EQ(inboxTab(store, "P")->postponedUntil, InboxReturnTimes::tomorrowMorning(start));
}

// The ticks keep only rows on screen: a ticked tab that leaves the list by its own row is no
// longer counted, nor passed to the next bulk action.
TEST(InboxView, TheSelectionFollowsTheVisibleList)
{
    ScreenFixture fixture(inboxLibrary());
    AppStore &store = *fixture.store;
    fixture.shell.harness.clock.setNow(start);
    auto view = fixture.show<InboxView>();
    view->row(idOf(store, "A"))->selectionBox()->click();
    view->row(idOf(store, "B"))->selectionBox()->click();
    trigger(*view, store, "A", { "Отложить", "На час" });
    // A was ticked too, but postponing it took it off the visible list, and its tick went with it.
    EXPECT_EQ(view->selection(), (QSet<QUuid> { idOf(store, "B") }));
    EXPECT_EQ(view->selectionPill()->title(), QStringLiteral("Выбрано: 1"));

    view->closeSelectedButton()->click();
    // B alone is closed. A has moved to the end by being postponed and must survive the bulk
    // close.
    EXPECT_EQ(titles(store.state().inbox), (QStringList { "C", "D", "P", "A" }));
    EXPECT_TRUE(inboxTab(store, "A")->postponedUntil);
}

TEST(InboxView, TheDateSheet)
{
    const QuorvelTest::PinnedZone zone("Europe/Berlin");
    ScreenFixture fixture(inboxLibrary());
    AppStore &store = *fixture.store;
    fixture.shell.harness.clock.setNow(start);
    auto view = fixture.show<InboxView>();
    // Kept in local time because the date field works in local time; 09:00 on the day after start
    // is the expected first suggestion.
    const QDateTime tomorrow = QDateTime(QDate(2025, 3, 13), QTime(9, 0), Qt::LocalTime);

    trigger(*view, store, "A", { "Отложить", "Выбрать дату…" });
    QCoreApplication::processEvents(); // the sheet opens once the menu has closed
    InboxDateSheet *sheet = view->dateSheet();
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    EXPECT_EQ(sheet->width(), 440);
    EXPECT_EQ(sheet->tab().title, "A");
    EXPECT_EQ(sheet->dateEdit()->dateTime(), tomorrow);
    EXPECT_TRUE(sheet->dateEdit()->calendarPopup());
    EXPECT_EQ(textsIn(sheet).mid(0, 2), (QStringList { "Когда вернуть вкладку?", "A" }));

    // No earlier than a minute from when it opened.
    EXPECT_EQ(sheet->dateEdit()->minimumDateTime(), start.addSecs(60).toLocalTime());
    // The date asked for lies a minute below the minimum, so the field corrects it: 14:30 UTC
    // becomes 14:31. chosenDate() is compared as a moment, whatever zone it is given in.
    sheet->dateEdit()->setDateTime(start.toLocalTime());
    EXPECT_EQ(sheet->chosenDate(), start.addSecs(60));

    // Escape closes it and changes nothing.
    const QList<BrowserTab> inbox = store.state().inbox;
    const QList<WorkMode> modes = store.state().modes;
    QTest::keyClick(sheet, Qt::Key_Escape);
    QCoreApplication::processEvents();
    // After closing, the page may have dropped the sheet or may still hold it hidden; both count
    // as closed.
    EXPECT_FALSE(view->dateSheet() && view->dateSheet()->isVisible());
    EXPECT_EQ(store.state().inbox, inbox);
    EXPECT_EQ(store.state().modes, modes);

    // Opened again it starts at tomorrow morning, and keeps its date and tab while the store changes.
    sheet = view->openDateSheet(idOf(store, "B"));
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->dateEdit()->dateTime(), tomorrow);
    const QDateTime chosen = QDateTime(QDate(2025, 3, 20), QTime(18, 45), Qt::LocalTime);
    sheet->dateEdit()->setDateTime(chosen);
    // An edit to another tab makes the page refresh while the sheet is open. The sheet must stay
    // the same object, with the date the user has already picked.
    store.inboxEdits().close(*inboxTab(store, "C"));
    EXPECT_EQ(view->dateSheet(), sheet);
    EXPECT_EQ(sheet->dateEdit()->dateTime(), chosen);
    EXPECT_EQ(sheet->tab().title, "B");

    // Return postpones.
    QTest::keyClick(sheet->dateEdit(), Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(inboxTab(store, "B")->postponedUntil, chosen.toUTC());
    EXPECT_FALSE(view->dateSheet() && view->dateSheet()->isVisible());
    EXPECT_EQ(rowTitles(*view, view->postponedTabIDs()), (QStringList { "P", "B" }));
}

// Each block builds a fixture of its own, so no state passes from one case to the other.
TEST(InboxView, EmptyStatesAndTheCount)
{
    {
        SCOPED_TRACE("nothing in the inbox");
        ScreenFixture fixture(inboxLibrary(false));
        auto view = fixture.show<InboxView>();
        EXPECT_EQ(view->countLabel()->text(), QStringLiteral("На разбор: 0"));
        EXPECT_EQ(
            textsIn(view->emptyState()), (QStringList { "Всё разобрано", "Новые временные вкладки появятся здесь." }));
        EXPECT_TRUE(view->postponedSection()->isHidden());
        EXPECT_TRUE(view->saveSelectedButton()->isHidden());
    }
    {
        SCOPED_TRACE("a tab due now is waiting, one due a second later is postponed");
        PersistedState library = inboxLibrary(false);
        // The two tabs sit on either side of the border: a return time equal to the clock counts
        // as come, one second more does not.
        for (qint64 seconds : { 0, 1 }) {
            BrowserTab tab = makeTab(QStringLiteral("+%1").arg(seconds), QStringLiteral("inbox.example"), start);
            tab.postponedUntil = start.addSecs(seconds);
            library.inbox.append(tab);
        }
        ScreenFixture fixture(library);
        fixture.shell.harness.clock.setNow(start);
        auto view = fixture.show<InboxView>();
        EXPECT_EQ(rowTitles(*view, view->visibleTabIDs()), (QStringList { "+0" }));
        EXPECT_EQ(rowTitles(*view, view->postponedTabIDs()), (QStringList { "+1" }));
        EXPECT_EQ(view->countLabel()->text(), QStringLiteral("На разбор: 2"));
        EXPECT_EQ(textsIn(view->postponedSection()).mid(0, 2),
            (QStringList { "Отложенные", "1 вкладка вернутся на разбор автоматически" }));
    }
}

// A long inbox makes rows only for what is in view and hands them on as the page scrolls; a tick
// stays with its tab, not with the row that showed it.
TEST(InboxView, ALongInboxMakesRowsOnlyForWhatIsInView)
{
    PersistedState library = inboxLibrary(false);
    for (int index = 0; index < 400; ++index) {
        BrowserTab tab = makeTab(QStringLiteral("t%1").arg(index), QStringLiteral("inbox.example"), start);
        tab.role = TabRole::temporary;
        library.inbox.append(tab);
    }
    ScreenFixture fixture(library);
    fixture.shell.harness.clock.setNow(start);
    auto view = fixture.show<InboxView>();
    const QList<QUuid> ids = view->visibleTabIDs();
    ASSERT_EQ(ids.size(), 400);
    InboxRow *first = view->row(ids.front());
    ASSERT_TRUE(first);
    // Rows that fit the viewport, the overscan above and below it, and two more for rows cut off
    // at the edges. With a viewport of 600 and rows of 60 that is 10 + 2 * overscan + 2.
    const int screenful = view->viewport()->height() / first->height() + 2 * RowWindow::overscan + 2;
    // A small viewport may need fewer rows than RowWindow::firstScreen, so the larger of the two
    // numbers is the limit.
    const qsizetype most = std::max<qsizetype>(screenful, RowWindow::firstScreen);
    EXPECT_LE(view->findChildren<InboxRow *>().size(), most);
    // A tab out of view has an id in the list but no row, so row() gives null for it.
    EXPECT_FALSE(view->row(ids.back()));

    first->selectionBox()->click();
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
    QCoreApplication::processEvents();
    InboxRow *last = view->row(ids.back());
    ASSERT_TRUE(last);
    EXPECT_EQ(last->tab().title, QStringLiteral("t399"));
    EXPECT_TRUE(last->isVisible());
    // The widget may be one that showed another tab before; the tick set on t0 must not come along
    // with it.
    EXPECT_FALSE(last->selectionBox()->isChecked());
    // The last row of the list has no divider, even on a widget that had one for an earlier tab.
    EXPECT_FALSE(last->isDividerShown());
    EXPECT_LE(view->findChildren<InboxRow *>().size(), most);

    view->verticalScrollBar()->setValue(0);
    QCoreApplication::processEvents();
    // The row is asked for by id again, since the widget held in first may show a different tab
    // after the scrolling. The tick returns because the page keeps the selection while the row is
    // away.
    EXPECT_TRUE(view->row(ids.front())->selectionBox()->isChecked());
    EXPECT_EQ(view->selection().size(), 1);
    EXPECT_EQ(view->countLabel()->text(), QStringLiteral("На разбор: 400"));
}

TEST(InboxView, ComingBackThroughTheSidebarStartsWithNoSelection)
{
    ScreenFixture fixture(inboxLibrary());
    // Uses a whole shell with the page factory instead of fixture.show(), because the case is
    // about leaving the page and coming back through the sidebar.
    MainShellView shell(*fixture.store, fixture.shell.harness.preferences, fixture.shell.harness.clock);
    shell.setPageFactory(screenPages(*fixture.context));
    fixture.shell.theme.attach(&shell);
    shell.resize(1240, 800);
    shell.show();
    const auto sidebarItem = [&](AppDestination destination) {
        for (SidebarItem *item : shell.sidebar()->items()) {
            if (item->item() == destination)
                return item;
        }
        // The cast gives both returns of the lambda the same type; a bare nullptr would not match
        // the pointer returned in the loop.
        return static_cast<SidebarItem *>(nullptr);
    };

    sidebarItem(AppDestination::inbox)->click();
    auto *inbox = qobject_cast<InboxView *>(shell.currentPage());
    ASSERT_TRUE(inbox);
    inbox->row(inbox->visibleTabIDs().front())->selectionBox()->click();
    EXPECT_EQ(inbox->selection().size(), 1);

    sidebarItem(AppDestination::home)->click();
    sidebarItem(AppDestination::inbox)->click();
    // The current page is asked for anew, so the check does not depend on whether the shell keeps
    // the earlier page or makes another one.
    auto *again = qobject_cast<InboxView *>(shell.currentPage());
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->selection().isEmpty());
    EXPECT_FALSE(again->selectionPill());
    EXPECT_FALSE(again->row(again->visibleTabIDs().front())->selectionBox()->isChecked());
}

} // namespace
