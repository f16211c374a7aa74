/*
 * Drives the session screen through its chips, menus, buttons and keys, then checks what the table
 * shows against what the store holds. Most tests hand a list of tabs to SessionScreen and compare
 * ids rather than titles, so tabs that look alike stay apart. An index given to row() is a
 * position in the table as it stands at that moment, so it means another tab once a tab has been
 * moved, excluded or filtered out. The window capture test runs over a ConnectedStore instead and
 * plays the browser's part itself.
 */
#include "SessionScreen.h"
#include "ConnectedStore.h"

#include "core/edits/TabEdits.h"
#include "ui/design/IconButton.h"
#include "ui/design/SectionHeading.h"
#include "ui/screens/session/SessionTabRow.h"
#include "ui/screens/session/SessionTable.h"
#include "ui/screens/session/SessionView.h"

#include <QApplication>
#include <QMenu>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <sys/stat.h>

using namespace Quorvel;
using namespace QuorvelTest;

namespace {

// What a menu lists once it opens: its entries are made then.
QMenu *opened(QMenu *menu)
{
    // Emitting the signal by hand runs the code that fills the menu without popping it up, so the
    // test can trigger actions directly and no popup takes the input.
    emit menu->aboutToShow();
    return menu;
}

// The lines the table draws between its rows, counted in its picture: one per gap that shows the
// divider colour past the icon column.
int drawnDividers(SessionTable *table, const QColor &line)
{
    const QImage picture = table->grab().toImage();
    int found = 0;
    // Each row is followed by a gap one pixel high. With rows 40 pixels high the gaps lie at y =
    // 40, 81 and so on; three rows make a picture 122 high, so y = 122 ends the loop after two
    // gaps.
    for (int gap = table->rowHeight(); gap < picture.height(); gap += table->rowHeight() + 1) {
        // Two samples decide: the middle must have the divider colour and x = 30 must not, so a
        // line drawn across the full width is not counted.
        if (picture.pixelColor(picture.width() / 2, gap) == line && picture.pixelColor(30, gap) != line)
            ++found;
    }
    return found;
}

// Searches depth first in menu order: an entry's own title is compared before its submenu is
// entered, and the submenu is finished before the next entry. Returns null when nothing matches,
// which includes entries of a menu that has not been filled yet.
QAction *actionTitled(QMenu *menu, const QString &title)
{
    for (QAction *action : menu->actions()) {
        if (action->text() == title)
            return action;
        if (action->menu()) {
            if (QAction *inner = actionTitled(action->menu(), title))
                return inner;
        }
    }
    return nullptr;
}

// Lists the top level only. A separator would appear as an empty string, so comparing the whole
// list also pins down that there is none.
QStringList titles(const QMenu *menu)
{
    QStringList found;
    for (const QAction *action : menu->actions())
        found.append(action->text());
    return found;
}

} // namespace

TEST(SessionScreen, RoleChipsNarrowTheTableInTheModesOrder)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QList<BrowserTab> tabs { roleTab("first", TabRole::core, now), roleTab("second", TabRole::temporary, now),
        roleTab("third", TabRole::core, now) };
    SessionScreen screen(tabs);
    const QColor line = Theme::paletteFor(screen.view.get()).borderPrimary;
    EXPECT_EQ(screen.rowIDs(), (QList<QUuid> { tabs[0].id, tabs[1].id, tabs[2].id }));
    // Three rows have two gaps between them; the last row has no line below it.
    EXPECT_EQ(drawnDividers(screen.view->table(), line), 2);

    screen.view->chip(TabRole::core)->click();
    EXPECT_EQ(screen.rowIDs(), (QList<QUuid> { tabs[0].id, tabs[2].id }));
    EXPECT_EQ(drawnDividers(screen.view->table(), line), 1);
    EXPECT_EQ(screen.view->rows().size(), 2);

    screen.view->chip(TabRole::global)->click();
    EXPECT_TRUE(screen.rowIDs().isEmpty());
    EXPECT_TRUE(screen.view->rows().isEmpty());
    // An empty table has height 0. The formula for a filled one, rows * (rowHeight + 1) - 1, would
    // give -1 here.
    EXPECT_EQ(screen.view->table()->height(), 0);
    EXPECT_EQ(shown<EmptyState>(screen.view.get()).size(), 1);
    EXPECT_TRUE(showsText(screen.view.get(), QStringLiteral("Нет подходящих вкладок")));
    EXPECT_TRUE(showsText(screen.view.get(), QStringLiteral("Выберите другой фильтр роли.")));
    // The filter shows no tab at this point, yet the subtitle still counts all three of the mode.
    EXPECT_EQ(screen.view->subtitle(), QStringLiteral("Работа · 3 вкладки под управлением"));
    // An empty optional selects the chip that shows every role. It compares unequal to
    // TabRole::global, so the loop below expects exactly one primary chip, the one clicked last.
    QList<std::optional<TabRole>> choices { std::nullopt };
    for (const TabRole role : allCases<TabRole>())
        choices.append(role);
    for (const std::optional<TabRole> &choice : choices) {
        EXPECT_EQ(screen.view->chip(choice)->kind(),
            choice == TabRole::global ? QuorvelButton::Kind::primary : QuorvelButton::Kind::secondary);
    }

    screen.view->chip(std::nullopt)->click();
    EXPECT_EQ(screen.rowIDs().size(), 3);
    EXPECT_EQ(screen.view->chip(std::nullopt)->kind(), QuorvelButton::Kind::primary);
}

// The counts cover the three Russian plural forms: 1 and 21 take "вкладка", 2 takes "вкладки", and
// 0, 5 and 12 take "вкладок". 12 and 21 matter most: 12 ends in 2 but does not follow it, while 21
// follows 1.
TEST(SessionScreen, TheSubtitleCountsEveryTabOfTheMode)
{
    const struct {
        int count;
        QString phrase;
    } cases[] = {
        { 0, QStringLiteral("0 вкладок") },
        { 1, QStringLiteral("1 вкладка") },
        { 2, QStringLiteral("2 вкладки") },
        { 5, QStringLiteral("5 вкладок") },
        { 12, QStringLiteral("12 вкладок") },
        { 21, QStringLiteral("21 вкладка") },
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(each.count);
        QList<BrowserTab> tabs;
        for (int index = 0; index < each.count; ++index)
            tabs.append(roleTab(QStringLiteral("t%1").arg(index), TabRole::session, QDateTime::currentDateTimeUtc()));
        SessionScreen screen(tabs);
        EXPECT_EQ(
            screen.view->subtitle(), QStringLiteral("Работа · ") + each.phrase + QStringLiteral(" под управлением"));
        EXPECT_EQ(screen.rowIDs().size(), each.count);
        // The empty state belongs to the count of 0 alone; a single tab is enough to remove it.
        EXPECT_EQ(shown<EmptyState>(screen.view.get()).size(), each.count == 0 ? 1 : 0);
    }
}

TEST(SessionScreen, TheRoleMenuSetsTheRoleAndTheCurrentRoleStillTakesAnUndoStep)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    SessionScreen screen({ roleTab("first", TabRole::session, now), roleTab("second", TabRole::temporary, now) });
    QMenu *roles = opened(screen.row(0)->roleMenu());
    EXPECT_EQ(titles(roles),
        (QStringList { QStringLiteral("Основная"), QStringLiteral("Сессия"), QStringLiteral("Временная"),
            QStringLiteral("Справочная"), QStringLiteral("Глобальная") }));
    actionTitled(roles, QStringLiteral("Справочная"))->trigger();
    EXPECT_EQ(screen.tabs()[0].role, TabRole::reference);
    // The role is read back from the state file too, so the change must have been written by the
    // time the action returns.
    EXPECT_EQ(readStateFile().modes[0].tabs[0].role, TabRole::reference);

    // The first undo takes back the change to "Справочная" and the second finds nothing left.
    // Starting from an empty history, the undo at the end can only refer to the choice made below.
    screen.store->undo();
    screen.store->undo();
    EXPECT_EQ(screen.store->toast(), QStringLiteral("Нечего отменять"));
    // The second tab is already temporary, so this choice changes no value.
    actionTitled(opened(screen.row(1)->roleMenu()), QStringLiteral("Временная"))->trigger();
    EXPECT_EQ(screen.tabs()[1].role, TabRole::temporary);
    // Had choosing the current role recorded no step, the toast would again say that there is
    // nothing to undo.
    screen.store->undo();
    EXPECT_EQ(screen.store->toast(), QStringLiteral("Последнее действие отменено"));
}

TEST(SessionScreen, TheMoreMenuMovesExcludesAndClosesByTheRowsOwnTab)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    BrowserTab twin = roleTab("same", TabRole::session, now);
    // The twin shares its title and URL with the first tab and differs by id, so an action that
    // looked its tab up by URL could take the wrong one.
    twin.id = QUuid::createUuid();
    const QList<BrowserTab> tabs { roleTab("same", TabRole::session, now), twin,
        roleTab("global", TabRole::global, now), roleTab("moved", TabRole::session, now) };
    SessionScreen screen(tabs);
    ASSERT_EQ(tabs[0].url, tabs[1].url);

    // Only modes that are neither archived nor active, in library order; nothing is made before
    // the menu opens.
    EXPECT_TRUE(screen.row(3)->moreMenu()->actions().isEmpty());
    QMenu *more = opened(screen.row(3)->moreMenu());
    QMenu *move = actionTitled(more, QStringLiteral("Переместить в другой режим"))->menu();
    EXPECT_EQ(titles(move), (QStringList { QStringLiteral("Чтение"), QStringLiteral("Учёба") }));
    actionTitled(move, QStringLiteral("Учёба"))->trigger();
    // The library order is "Работа", "Чтение", "Архив", "Учёба", so index 3 is the target although
    // it is second in the menu. value(0) yields a default tab if the move did not happen, which
    // fails the comparison instead of reading past the end.
    EXPECT_EQ(screen.store->state().modes[3].tabs.value(0).id, tabs[3].id);
    EXPECT_EQ(screen.store->toast(), QStringLiteral("Вкладка перемещена в «Учёба»"));

    // The move left tabs 0, 1 and 2 in the table, so row 1 is the twin. Excluding it must leave
    // the first tab, which has the same URL.
    actionTitled(opened(screen.row(1)->moreMenu()), QStringLiteral("Исключить из Quorvel"))->trigger();
    EXPECT_EQ(screen.rowIDs(), (QList<QUuid> { tabs[0].id, tabs[2].id }));

    // Nothing is disabled for a global tab: the store refuses.
    QAction *close = actionTitled(opened(screen.row(1)->moreMenu()), QStringLiteral("Закрыть"));
    EXPECT_TRUE(close->isEnabled());
    close->trigger();
    EXPECT_EQ(screen.store->toast(), QStringLiteral("Защищённые и глобальные вкладки нельзя закрывать"));
    EXPECT_EQ(screen.rowIDs(), (QList<QUuid> { tabs[0].id, tabs[2].id }));
    EXPECT_TRUE(screen.row(1)->sleepButton()->isEnabled());
}

// The memory text separates an unknown estimate from a zero one: the pinned tab, whose estimate is
// not set here, shows a dash, while an explicit 0 shows "~0 МБ". 1234567 checks that long numbers
// are written without grouping.
TEST(SessionScreen, RowsShowPinMemoryAndSleepAsTheTabHasThem)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    BrowserTab pinned = roleTab("pinned", TabRole::reference, now);
    pinned.isPinned = true;
    BrowserTab asleep = roleTab("asleep", TabRole::session, now);
    asleep.isSleeping = true;
    asleep.estimatedMemoryMB = 0;
    BrowserTab heavy = roleTab("heavy", TabRole::session, now);
    heavy.estimatedMemoryMB = 1234567;
    SessionScreen screen({ pinned, asleep, heavy });

    EXPECT_TRUE(screen.row(0)->showsPinBadge());
    EXPECT_FALSE(screen.row(1)->showsPinBadge());
    EXPECT_TRUE(showsText(screen.row(0), QStringLiteral("—")));
    EXPECT_TRUE(showsText(screen.row(1), QStringLiteral("~0 МБ")));
    EXPECT_TRUE(showsText(screen.row(2), QStringLiteral("~1234567 МБ")));
    // The button shows what a click would do, not the present state: a tab that is awake offers
    // the moon, a sleeping one the sun.
    EXPECT_EQ(screen.row(0)->sleepButton()->systemName(), QStringLiteral("moon.zzz"));
    EXPECT_EQ(screen.row(0)->sleepButton()->accessibleName(), QStringLiteral("Усыпить вкладку"));
    EXPECT_EQ(screen.row(1)->sleepButton()->systemName(), QStringLiteral("sun.max"));
    EXPECT_EQ(screen.row(1)->sleepButton()->accessibleName(), QStringLiteral("Разбудить вкладку"));
}

// The menu opens from the keyboard; a publication while it is open changes another row, and the
// chosen item still reaches the store with its own tab.
TEST(SessionScreen, APublicationWhileAMenuIsOpen)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QList<BrowserTab> tabs { roleTab("first", TabRole::session, now), roleTab("second", TabRole::session, now) };
    SessionScreen screen(tabs);
    // Excluding the tab may delete its row, so the row is held by a pointer that turns null with
    // it.
    QPointer<SessionTabRow> row = screen.row(1);
    bool opened = false;
    // Queued before the key press, because the shot has to fire while the menu that the key opens
    // is still up.
    QTimer::singleShot(0, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        opened = menu != nullptr;
        // Changes the first tab while the menu belongs to the second, so the store publishes under
        // an open menu.
        screen.store->tabEdits().updateRole(tabs[0].id, TabRole::core);
        // Without a popup the keys are skipped, and the test fails on the opened flag below
        // instead of using a null menu.
        if (menu) {
            menu->setActiveAction(actionTitled(menu, QStringLiteral("Исключить из Quorvel")));
            QTest::keyClick(menu, Qt::Key_Return);
        }
    });
    row->moreButton()->setFocus();
    QTest::keyClick(row->moreButton(), Qt::Key_Space);
    EXPECT_TRUE(opened);
    EXPECT_EQ(screen.rowIDs(), QList<QUuid> { tabs[0].id });
    EXPECT_EQ(screen.tabs().value(0).role, TabRole::core);
    // Both outcomes are accepted: the row was deleted, or it was kept hidden.
    EXPECT_TRUE(row.isNull() || row->isHidden());
}

TEST(SessionScreen, SaveWindowCapturesThroughTheExtensionAndUndoRestores)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // "old" was open in the browser and is closed there now, so the capture takes it out.
    BrowserTab closed = roleTab("old", TabRole::session, now);
    // The window answered below lists the native ids 7 and 8, so the tab with id 6 counts as gone.
    closed.browserNativeID = QStringLiteral("6");
    const QList<BrowserTab> tabs { roleTab("kept", TabRole::core, now), closed };
    ConnectedStore connected(extensionHello("edge", chromeAgent), BrowserKind::edge, sessionLibrary(tabs, now));
    // The browser has shown "old" in this mode's window since it connected: a window without it
    // means the user closed it.
    reportActiveWindow(connected);
    // Supplies only the themed window here; the store under the view is the connected one. The
    // view is declared last, so it is destroyed before the fixture and the store it refers to.
    ScreenFixture fixture;
    auto view = fixture.show(std::make_unique<SessionView>(*connected.store));
    ASSERT_EQ(view->saveWindowButton()->text(), QStringLiteral("Сохранить окно Microsoft Edge"));

    const QJsonArray window { QJsonObject { { "url", tabs[0].url }, { "nativeID", "7" }, { "title", "kept" },
                                  { "pinned", false }, { "discarded", false }, { "active", true } },
        QJsonObject { { "url", "https://new.example/" }, { "nativeID", "8" }, { "title", "new" }, { "pinned", false },
            { "discarded", false }, { "active", false } } };
    view->saveWindowButton()->click();
    serve(*connected.host, connected.harness.clock,
        { { QStringLiteral("browser.adoptFocusedWindow"), Answer::ok({ { "tabs", window } }) } }, [&] {
            // The mode holds two tabs before and after the capture, so the count alone cannot tell
            // that it happened. The second tab's URL no longer being that of "old" does.
            return connected.store->activeMode().tabs.size() == 2
                && connected.store->activeMode().tabs[1].url != tabs[1].url;
        });
    const QList<QUuid> shownIDs = view->tabIDs();
    ASSERT_EQ(shownIDs.size(), 2);
    EXPECT_EQ(shownIDs[0], tabs[0].id); // known tabs keep their identity and role
    EXPECT_EQ(view->rows().value(1)->tab().url, QStringLiteral("https://new.example/"));

    connected.store->undo();
    // "old" comes back under its former id, not as a new tab with the same URL.
    EXPECT_EQ(view->tabIDs(), (QList<QUuid> { tabs[0].id, tabs[1].id }));
}

// A custom icon is read off the interface thread: a FIFO that no one writes to never holds up the table.
TEST(SessionScreen, AFifoAsCustomIconDoesNotHoldUpTheTable)
{
    QTemporaryDir folder;
    const QString fifo = folder.filePath(QStringLiteral("icon.png"));
    // Opening a FIFO for reading blocks until someone opens it for writing, which nobody does
    // here. A read on the interface thread would therefore hang the test, not merely fail it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    BrowserTab tab = roleTab("fifo", TabRole::session, QDateTime::currentDateTimeUtc());
    tab.customIconPath = fifo;
    SessionScreen screen({ tab });
    EXPECT_EQ(screen.rowIDs(), QList<QUuid> { tab.id });
    // Painting asks for the icon; the picture comes back at once, drawn with the fallback.
    EXPECT_FALSE(screen.view->grab().isNull());
    EXPECT_TRUE(screen.row(0)->isVisible());
}

// A mode of thousands of tabs: the table lists them all but makes rows only for what is in view
// (and a few beyond), and scrolling hands the rows the tabs that come into view.
TEST(SessionScreen, ALargeModeMakesRowsOnlyForWhatIsInView)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QList<BrowserTab> tabs;
    for (int index = 0; index < 3000; ++index)
        tabs.append(roleTab(QStringLiteral("t%1").arg(index), TabRole::session, now));
    SessionScreen screen(tabs);
    SessionTable *table = screen.view->table();
    ASSERT_EQ(screen.rowIDs().size(), 3000);
    // 3000 rows and the 2999 one-pixel gaps between them: with rows 40 high that is 3000 * 41 - 1
    // = 122999. The table keeps its full height although few rows exist, so the scroll bar covers
    // the whole list.
    EXPECT_EQ(table->height(), 3000 * (table->rowHeight() + 1) - 1);
    // An upper bound: the rows that fit, the overscan above and below, and two more for rounding
    // and for rows cut off at the edges. A viewport 600 high with rows of 40 gives 15 + 2 *
    // overscan + 2.
    const int screenful = screen.view->viewport()->height() / table->rowHeight() + 2 * SessionTable::overscan + 2;
    EXPECT_LE(screen.view->rows().size(), screenful);
    EXPECT_EQ(screen.view->rows().front()->tab().id, tabs[0].id);

    screen.view->verticalScrollBar()->setValue(screen.view->verticalScrollBar()->maximum());
    const QList<SessionTabRow *> rows = screen.view->rows();
    EXPECT_LE(rows.size(), screenful);
    ASSERT_FALSE(rows.isEmpty());
    EXPECT_EQ(rows.back()->tab().id, tabs.back().id);
    // The viewport's corner is mapped into the table's coordinates, the same ones a row's geometry
    // uses, so the two can be compared directly after scrolling.
    const QRect inView(table->mapFrom(screen.view->viewport(), QPoint()), screen.view->viewport()->size());
    EXPECT_TRUE(inView.contains(rows.back()->geometry().center()));
    // Rows that left the view were handed on to the tabs that came in, not made anew.
    EXPECT_LE(table->findChildren<SessionTabRow *>().size(), 2 * screenful);
}

// The rows follow their tabs in place: keyboard focus on "Усыпить вкладку" survives a publication,
// also one that changes that very tab, and Tab walks on from the last row made to the next tab's
// row, bringing it into view; Shift+Tab walks back.
TEST(SessionScreen, KeyboardFocusSurvivesPublicationsAndTabWalksOnPastTheRowsMade)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QList<BrowserTab> tabs;
    for (int index = 0; index < 200; ++index)
        tabs.append(roleTab(QStringLiteral("t%1").arg(index), TabRole::session, now));
    SessionScreen screen(tabs);
    // QApplication::focusWidget() is null unless one of the application's windows is active, so
    // the focus checks below depend on this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(screen.view.get()));
    SessionTabRow *first = screen.row(0);
    IconButton *sleep = first->sleepButton();
    sleep->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), sleep);
    // Two publications: the first changes a neighbouring tab, the second the tab whose button has
    // the focus.
    screen.store->tabEdits().updateRole(tabs[1].id, TabRole::core);
    screen.store->tabEdits().updateRole(tabs[0].id, TabRole::reference);
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), sleep);
    // The same row object must still serve the tab, since a replacement would have taken the
    // focused button with it.
    EXPECT_EQ(screen.row(0), first);
    EXPECT_EQ(first->roleButton()->accessibleName(), QStringLiteral("Роль: Справочная"));

    const QList<SessionTabRow *> made = screen.view->rows();
    // The position of the last made row in the full list of ids, so the tab at lastMade + 1 is the
    // first one past the rows made.
    const qsizetype lastMade = screen.rowIDs().indexOf(made.back()->tab().id);
    ASSERT_LT(lastMade + 1, tabs.size());
    made.back()->moreButton()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    // Looked up only after the key press, because the row for this tab is expected to be made by
    // the Tab key's move.
    SessionTabRow *next = screen.view->table()->rowFor(tabs[lastMade + 1].id);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(QApplication::focusWidget(), next->roleButton());
    const QRect inView(QPoint(), screen.view->viewport()->size());
    // Tests a point just inside the button's top left corner, so the button need not be visible in
    // full.
    EXPECT_TRUE(inView.contains(next->roleButton()->mapTo(screen.view->viewport(), QPoint(2, 2))));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), screen.view->table()->rowFor(tabs[lastMade].id)->moreButton());
}
