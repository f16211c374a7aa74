/*
 * Restores tabs from a snapshot through the history page, either whole from a row's menu or by
 * choice in a sheet, and compares the stored mode, the journal rows and the toast with what is
 * expected. PartialRestore seeds a mode and a snapshot in its constructor, and a test may adjust
 * them until startWithSnapshot() copies them into the library and starts the store. openSheet()
 * then works on the running view. After a sheet closes, flushDeletes() has to run before the view
 * is asked whether it is gone.
 */
#include "HistoryScreen.h"

#include "ui/screens/common/MenuTextButton.h"

#include "core/runtime/AutomationEngine.h"
#include "core/switching/ModeSwitcher.h"
#include "storage/CustomIconFile.h"
#include "ui/design/QuorvelButton.h"
#include "ui/design/assets/CustomIconCache.h"
#include "ui/screens/history/SnapshotTabList.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QListView>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <sys/stat.h>

using namespace QuorvelTest;

namespace {

// Keeps order and duplicates, so a comparison catches a misplaced or doubled tab as well as a
// missing one.
QList<QUuid> ids(const QList<BrowserTab> &tabs)
{
    QList<QUuid> result;
    for (const BrowserTab &tab : tabs)
        result.append(tab.id);
    return result;
}

// In a test body no event loop is running, and processEvents() alone does not destroy objects
// queued with deleteLater(). The deferred deletes are therefore sent explicitly, for every
// receiver of this thread, before the remaining events are handled.
void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// Item views take mouse events on their viewport, and visualRect() is in viewport coordinates, so
// the click has to go there and not to the list itself. A click flips the row's choice, so
// clicking twice restores it.
void clickTab(SnapshotRestoreView *sheet, int row)
{
    QListView *list = sheet->tabList();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(row, 0)).center());
}

// Mode M holds A and C; its snapshot holds S1 (A's address), S2 and S3.
struct PartialRestore : HistoryScreen {
    // The constructor copies these tabs into the mode and the snapshot. Changing one afterwards
    // alters neither list, so a test that edits a tab must also assign the list again, or edit the
    // list's own element.
    BrowserTab a, c, s1, s2, s3;
    Snapshot snapshot;

    PartialRestore()
    {
        const QDateTime at = now();
        a = tabAt(QStringLiteral("A"), QStringLiteral("https://shared.example/page"), at);
        c = tabAt(QStringLiteral("C"), QStringLiteral("https://c.example/"), at);
        // Shares A's address but has its own id, title and role, which lets a test tell
        // replacement from keeping A.
        s1 = tabAt(QStringLiteral("S1"), a.url, at);
        s1.role = TabRole::reference;
        s2 = tabAt(QStringLiteral("S2"), QStringLiteral("https://two.example/"), at);
        // Title and address hold characters that HTML treats specially, for the checks on plain
        // titles and escaped tooltips.
        s3 = tabAt(QStringLiteral("<img src=x>"), QStringLiteral("https://three.example/?a=1&b=<2>"), at);
        mode().tabs = { a, c };
        snapshot.id = QUuid::createUuid();
        snapshot.modeID = mode().id;
        snapshot.tabs = { s1, s2, s3 };
        snapshot.createdAt = at;
    }

    void startWithSnapshot()
    {
        // The library takes a copy, so the snapshot must have its final content here. The event
        // carries its id, which is what gives row 0 its restore menu.
        library.snapshots.append(snapshot);
        library.history.append(makeEvent(QStringLiteral("Переключение"), now(), snapshot.id));
        start();
    }

    SnapshotRestoreView *openSheet()
    {
        // Triggers the second menu item, the one for choosing tabs, directly. No popup opens, so
        // no nested event loop runs. The result is null if no sheet came up, which callers assert
        // first.
        row(0)->restoreMenu()->actions().at(1)->trigger();
        return view->restoreSheet();
    }
};

TEST(SnapshotRestore, ChosenTabsReplaceTheirAddressInPlaceAndTheRestAreAppended)
{
    PartialRestore screen;
    screen.startWithSnapshot();
    SnapshotRestoreView *sheet = screen.openSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    EXPECT_EQ(sheet->size(), QSize(620, 520));
    EXPECT_EQ(sheet->selectedTabIDs(), QSet<QUuid>({ screen.s1.id, screen.s2.id, screen.s3.id }));
    EXPECT_TRUE(sheet->confirmButton()->isEnabled());
    // Plain titles, escaped tooltips.
    EXPECT_EQ(sheet->tabModel()->index(2).data().toString(), QStringLiteral("<img src=x>"));
    const QString tooltip = sheet->tabModel()->index(2).data(Qt::ToolTipRole).toString();
    EXPECT_TRUE(tooltip.contains(QStringLiteral("&lt;img src=x&gt;"))) << tooltip.toStdString();
    EXPECT_TRUE(tooltip.contains(QStringLiteral("a=1&amp;b=&lt;2&gt;"))) << tooltip.toStdString();

    // Every tab starts chosen, so one click on each empties the choice.
    for (int row = 0; row < 3; ++row)
        clickTab(sheet, row);
    EXPECT_TRUE(sheet->selectedTabIDs().isEmpty());
    EXPECT_FALSE(sheet->confirmButton()->isEnabled());
    // With nothing chosen, Return must not confirm: the sheet stays open, just as its button is
    // disabled.
    QTest::keyClick(sheet->tabList(), Qt::Key_Return);
    EXPECT_TRUE(sheet->isVisible());

    // Space toggles the current row, a click any other.
    sheet->tabList()->setCurrentIndex(sheet->tabModel()->index(0));
    QTest::keyClick(sheet->tabList(), Qt::Key_Space);
    clickTab(sheet, 1);
    EXPECT_EQ(sheet->selectedTabIDs(), QSet<QUuid>({ screen.s1.id, screen.s2.id }));
    EXPECT_TRUE(sheet->confirmButton()->isEnabled());

    QTest::keyClick(sheet->tabList(), Qt::Key_Return);
    flushDeletes();
    EXPECT_EQ(screen.view->restoreSheet(), nullptr);
    // The mode held A, C. S1 has A's address and takes A's place, C stays, and S2 matches neither
    // and goes to the end, giving S1, C, S2. S3 was not chosen and does not appear.
    EXPECT_EQ(ids(screen.storedMode().tabs), QList<QUuid>({ screen.s1.id, screen.c.id, screen.s2.id }));
    // Compares the whole tab, so title and role must come from the snapshot too, not only the id.
    EXPECT_EQ(screen.storedMode().tabs.front(), screen.s1);
    HistoryRow *top = screen.row(0);
    EXPECT_EQ(top->titleText(), QStringLiteral("Часть снимка восстановлена"));
    EXPECT_EQ(top->detailText(), QStringLiteral("2 вкладки · M"));
    EXPECT_EQ(top->control(), HistoryRow::Control::restore);
    // The new row's menu, made last, still comes first in the tab order.
    // The sheet had the keyboard; the page takes it back.
    screen.view->activateWindow();
    // focusWidget() is null unless one of the application's windows is active, so the Tab check
    // below needs this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(screen.view.get()));
    top->restoreButton()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(top->restoreButton(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), screen.row(1)->restoreButton());

    // One undo takes back the whole partial restore, both the replacement and the appended tab.
    screen.store->undo();
    EXPECT_EQ(ids(screen.storedMode().tabs), QList<QUuid>({ screen.a.id, screen.c.id }));
}

TEST(SnapshotRestore, AChosenTabWhoseIdTheModeHoldsElsewhereReplacesThatTab)
{
    PartialRestore screen;
    // C carries S2's id under its own address.
    screen.c.id = screen.s2.id;
    // The mode still holds the copy of C made in the constructor, so the list is assigned again to
    // carry the changed id.
    screen.mode().tabs = { screen.a, screen.c };
    screen.startWithSnapshot();
    SnapshotRestoreView *sheet = screen.openSheet();
    ASSERT_NE(sheet, nullptr);
    QTest::mouseClick(sheet->confirmButton(), Qt::LeftButton);
    // S1 replaces A by address and S2 replaces C by id although their addresses differ; S3 is
    // appended. Matching by address alone would leave two tabs with the same id in the mode.
    EXPECT_EQ(ids(screen.storedMode().tabs), QList<QUuid>({ screen.s1.id, screen.s2.id, screen.s3.id }));
    EXPECT_EQ(screen.storedMode().tabs[1].url, screen.s2.url);
}

TEST(SnapshotRestore, CancelAndEscapeChangeNothing)
{
    PartialRestore screen;
    screen.startWithSnapshot();
    // Held by value, since a reference to the store's state would change along with it and the
    // comparison would prove nothing.
    const PersistedState before = screen.store->state();
    const auto close = [&](SnapshotRestoreView *sheet, bool escape) {
        // Drops one tab from the choice before closing, so the next round's count of 3 shows that
        // a discarded choice is not remembered.
        clickTab(sheet, 0);
        if (escape)
            QTest::keyClick(sheet->tabList(), Qt::Key_Escape);
        else
            QTest::mouseClick(sheet->cancelButton(), Qt::LeftButton);
        flushDeletes();
    };
    for (const bool escape : { true, false }) {
        SCOPED_TRACE(escape ? "Escape" : "Отмена");
        SnapshotRestoreView *sheet = screen.openSheet();
        ASSERT_NE(sheet, nullptr);
        // A new sheet starts with every tab chosen again.
        EXPECT_EQ(sheet->selectedTabIDs().size(), 3);
        close(sheet, escape);
        EXPECT_EQ(screen.view->restoreSheet(), nullptr);
        EXPECT_EQ(screen.store->state().modes, before.modes);
        EXPECT_EQ(screen.store->state().history, before.history);
    }
}

// The row's menu is open while the store publishes; the item chosen afterwards still acts on what
// the menu was opened for, and nothing is freed under it.
TEST(SnapshotRestore, APublicationWhileARowMenuIsOpenKeepsTheChoice)
{
    // What the publication does under the open menu: adds something unrelated, ages the snapshot
    // out, or removes the row that owns the menu.
    enum class Meanwhile { nothingGoes, snapshotGoes, rowGoes };
    struct Case {
        const char *name;
        Meanwhile meanwhile;
        int item;
    };
    const Case cases[] = {
        { "full restore after an unrelated change", Meanwhile::nothingGoes, 0 },
        { "full restore of a snapshot that went", Meanwhile::snapshotGoes, 0 },
        { "choosing tabs of a snapshot that went", Meanwhile::snapshotGoes, 1 },
        { "full restore from a row that went", Meanwhile::rowGoes, 0 },
    };
    for (const Case &each : cases) {
        SCOPED_TRACE(each.name);
        PartialRestore screen;
        // Twenty newer snapshots keep theirs from the "always kept" few, so it ages out after 90 days.
        for (int index = 0; index < 20; ++index) {
            Snapshot newer;
            newer.id = QUuid::createUuid();
            newer.modeID = screen.mode().id;
            newer.createdAt = screen.now();
            screen.library.snapshots.append(newer);
        }
        // At 89 days the snapshot is still kept when the store starts, so the row offers it. The
        // jump of two days below makes it 91, past the limit.
        screen.snapshot.createdAt = screen.now().addDays(-89);
        screen.startWithSnapshot();
        if (each.meanwhile == Meanwhile::rowGoes) {
            // A row that an undo will take away again.
            screen.store->switcher().restoreSnapshot(screen.snapshot.id, std::nullopt);
            ASSERT_EQ(screen.view->rows().size(), 2);
        }
        HistoryRow *row = screen.row(0);
        ASSERT_EQ(row->control(), HistoryRow::Control::restore);
        // Turns null when the row is destroyed, so the last check can ask about it without
        // touching a dead object.
        QPointer<HistoryRow> watched = row;

        bool chose = false;
        QPointer<QMenu> menu;
        const auto choose = [&] {
            // The menu's own event loop ran in between, with whatever the publication left for it.
            ASSERT_FALSE(menu.isNull());
            menu->setActiveAction(menu->actions().at(each.item));
            QTest::keyClick(menu, Qt::Key_Return);
            chose = true;
        };
        // Has to be queued before the key press: opening the menu blocks in the menu's own event
        // loop, and only a timer firing inside that loop can act while it is open.
        QTimer::singleShot(0, [&] {
            menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            ASSERT_FALSE(menu.isNull());
            AutomationRule rule;
            rule.id = QUuid::createUuid();
            switch (each.meanwhile) {
            case Meanwhile::nothingGoes:
                screen.store->automations().add(rule);
                break;
            case Meanwhile::snapshotGoes:
                // Moving the clock is followed by an added rule, a change that makes the store
                // publish. The row then loses its control while its menu stays open.
                screen.fixture.harness.clock.setNow(screen.now().addDays(2));
                screen.store->automations().add(rule);
                EXPECT_EQ(row->control(), HistoryRow::Control::none);
                break;
            case Meanwhile::rowGoes:
                screen.store->undo();
                EXPECT_EQ(screen.view->rows().size(), 1);
                break;
            }
            // Leaves the menu's loop 20 ms to deal with whatever the change queued, deletions
            // included, before the item is chosen.
            QTimer::singleShot(20, choose);
        });
        // Space opens the menu from the keyboard.
        row->restoreButton()->setFocus();
        // Returns only after the menu has closed, so the locals that the timers capture by
        // reference are still alive when they run, and chose can be checked right after.
        QTest::keyClick(row->restoreButton(), Qt::Key_Space);
        flushDeletes();
        ASSERT_TRUE(chose);

        const bool gone = each.meanwhile == Meanwhile::snapshotGoes;
        // When the snapshot is gone, choosing tabs opens no sheet, while the full restore answers
        // with a toast. Otherwise the mode ends up with exactly the snapshot's tabs, even if the
        // row that was asked no longer exists.
        if (each.item == 1) {
            EXPECT_EQ(screen.view->restoreSheet(), nullptr);
        } else if (gone) {
            EXPECT_EQ(screen.store->toast(), QStringLiteral("Снимок больше недоступен"));
        } else {
            EXPECT_EQ(ids(screen.storedMode().tabs), ids(screen.snapshot.tabs));
            EXPECT_EQ(screen.row(0)->titleText(), QStringLiteral("Снимок восстановлен"));
        }
        EXPECT_EQ(watched.isNull(), each.meanwhile == Meanwhile::rowGoes);
    }
}

// Encodes a one-colour square in memory, so a colour found later in the grabbed list tells which
// file was drawn.
QByteArray png(const QColor &colour)
{
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Each channel may differ by up to 7, which allows for small shifts from scaling and drawing.
// Against (0, 255, 0), a pixel (5, 250, 3) counts and (8, 255, 0) does not. Alpha is ignored.
int pixelsNear(const QImage &image, const QColor &colour)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (qAbs(pixel.red() - colour.red()) < 8 && qAbs(pixel.green() - colour.green()) < 8
                && qAbs(pixel.blue() - colour.blue()) < 8)
                ++count;
        }
    }
    return count;
}

TEST(SnapshotRestore, CustomIconsOutsideTheirFolderOrNotFilesShowTheFallbackAtOnce)
{
    PartialRestore screen;
    const QString icons = CustomIconFile::defaultFolder();
    ASSERT_TRUE(QDir().mkpath(icons));
    const QString fifo = icons + QStringLiteral("/pipe.png");
    // Opening a pipe for reading normally blocks until a writer appears, and none does here, so
    // code that tried to load this icon on the interface thread would hang the test.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString outside = homeDirectory() + QStringLiteral("/outside.png");
    const QString inside = icons + QStringLiteral("/inside.png");
    for (const auto &[path, colour] :
        { std::pair { outside, QColor(Qt::red) }, std::pair { inside, QColor(Qt::green) } }) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(png(colour));
    }
    screen.snapshot.tabs[0].customIconPath = fifo;
    // This file is a valid image too, so only its place outside the icon folder can keep it from
    // being shown.
    screen.snapshot.tabs[1].customIconPath = outside;
    screen.snapshot.tabs[2].customIconPath = inside;
    screen.startWithSnapshot();

    // Connected before the sheet opens, so that no early signal is missed.
    QSignalSpy ready(&CustomIconCache::shared(), &CustomIconCache::imageReady);
    SnapshotRestoreView *sheet = screen.openSheet();
    ASSERT_NE(sheet, nullptr);
    // The first grab makes the rows paint before the icon is ready; this picture is replaced by
    // the one taken after the signal.
    QImage shown = sheet->tabList()->viewport()->grab().toImage();
    ASSERT_TRUE(ready.wait(5000));
    // The first image reported must be the one inside the folder, not the pipe or the outside
    // file.
    EXPECT_EQ(ready.takeFirst().value(0).toString(), inside);
    QCoreApplication::processEvents();
    shown = sheet->tabList()->viewport()->grab().toImage();
    EXPECT_GT(pixelsNear(shown, Qt::green), 0);
    EXPECT_EQ(pixelsNear(shown, Qt::red), 0);
}

} // namespace
