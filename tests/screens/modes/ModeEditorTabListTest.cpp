/*
 * Drives the mode editor as a user would, with drops, keys, clicks and typed text, and checks what
 * follows in the draft, the rows, the toast and the icon folder. A fixture fills a library, starts
 * the store and opens the editor on the mode "Work". Edits land in the model's draft, which the
 * rows mirror; the stored mode is compared after the save button is pressed. A few tests grab
 * pictures of the widgets, because colours and movement cannot be read from their properties. The
 * last one also holds the clock, so that a transition can be looked at half-way.
 */
#include "ModesFixture.h"
#include "PictureDistance.h"
#include "ui/design/HeldClock.h"

#include "model/ModelCodec.h"
#include "platform/AtomicFile.h"
#include "storage/CustomIconStore.h"
#include "ui/design/BrandIconView.h"
#include "ui/design/IconButton.h"
#include "ui/design/QuorvelButton.h"
#include "ui/design/QuorvelPalette.h"
#include "ui/design/SectionHeading.h"
#include "ui/design/SurfaceCard.h"
#include "ui/design/TokenLabel.h"
#include "ui/design/Transition.h"
#include "ui/screens/modes/DragHandle.h"
#include "ui/screens/modes/ModeEditorModel.h"
#include "ui/screens/modes/ModeEditorTabRow.h"
#include "ui/screens/modes/ModeEditorTabSection.h"
#include "ui/screens/modes/ModeEditorView.h"

#include "FileMode.h"
#include "PlantedFiles.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QTest>

#include <gtest/gtest.h>

using namespace Quorvel;
using namespace QuorvelTest;

namespace {

// The editor of mode "Work" with tabs A, B, C, D (and whatever the test adds before it opens).
struct TabList : ModesFixture {
    // Owns the editor. The two pointers below are borrowed from it and are valid as long as it
    // lives.
    std::unique_ptr<ModeEditorView> sheet;
    ModeEditorTabSection *tabs = nullptr;
    ModeEditorModel *model = nullptr;

    // The callback changes the mode before the store starts, so the editor opens on the changed
    // tabs and the draft needs no later edit.
    explicit TabList(const std::function<void(WorkMode &)> &prepare = {})
    {
        PersistedState state = library({ "Work", "Other" }, 0);
        for (const char *letter : { "A", "B", "C", "D" }) {
            BrowserTab tab = makeTab(QString::fromLatin1(letter),
                QString::fromLatin1(letter).toLower() + QStringLiteral(".example"), harness.clock.now());
            tab.url = QStringLiteral("https://") + tab.domain + QStringLiteral("/page");
            state.modes[0].tabs.append(tab);
        }
        // Calling an empty std::function throws, and the default argument is empty.
        if (prepare)
            prepare(state.modes[0]);
        start(state);
        // The editor takes both the store and the stored mode, so the state has to be complete and
        // started before this.
        sheet = std::make_unique<ModeEditorView>(*store, stored("Work"));
        theme.attach(sheet.get());
        sheet->show();
        tabs = sheet->tabSection();
        model = sheet->model();
    }

    // Reads the draft and not the widgets; a test that cares about the rows compares them
    // separately.
    QString order() const
    {
        QString titles;
        for (const BrowserTab &tab : model->draft().tabs)
            titles += tab.title;
        return titles;
    }
    // Finds a row by the text now in its title field, so it follows a tab through moves. Returns
    // null when no row has that title.
    ModeEditorTabRow *row(const QString &title) const
    {
        for (ModeEditorTabRow *each : tabs->rows()) {
            if (each->titleField()->text() == title)
                return each;
        }
        return nullptr;
    }
    // The title must belong to a row, since the result of the lookup is used unchecked.
    QUuid id(const QString &title) const { return row(title)->tabID(); }
};

TEST(ModeEditorTabList, DropsReorderTheDraftAndTheSaveKeepsTheOrder)
{
    TabList fixture;
    // The dragged tab travels as its identifier in text form. Dropping A on C puts it just before
    // C: ABCD becomes BACD.
    EXPECT_TRUE(dropText(fixture.row("C"), formatUuid(fixture.id("A"))));
    EXPECT_EQ(fixture.order(), QStringLiteral("BACD"));
    // Rows follow the draft in place.
    QStringList shown;
    for (ModeEditorTabRow *row : fixture.tabs->rows())
        shown.append(row->titleField()->text());
    EXPECT_EQ(shown.join(QString()), QStringLiteral("BACD"));

    // Text that is no identifier is refused as a drop, whereas a well-formed identifier of an
    // unknown tab is taken and leaves the order alone.
    EXPECT_FALSE(dropText(fixture.row("B"), QStringLiteral("hello")));
    EXPECT_TRUE(dropText(fixture.row("B"), formatUuid(QUuid::createUuid()))); // accepted, changes nothing
    EXPECT_EQ(fixture.order(), QStringLiteral("BACD"));

    // Up to here the order was the draft's. Saving must carry it into the stored mode, which is
    // read afresh below.
    fixture.sheet->saveButton()->click();
    QString stored;
    for (const BrowserTab &tab : fixture.stored("Work").tabs)
        stored += tab.title;
    EXPECT_EQ(stored, QStringLiteral("BACD"));
}

TEST(ModeEditorTabList, KeyboardMovesAndTicksTheFocusedRow)
{
    TabList fixture;
    // Keyboard focus needs an active window; without the wait, the focus check further down could
    // fail on timing alone.
    fixture.sheet->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(fixture.sheet.get()));
    // The same field is used through all the moves. It must stay alive and focused while its row
    // changes place, or a second Alt+arrow would go nowhere.
    QLineEdit *title = fixture.row("C")->titleField();
    title->setFocus();
    QTest::keyClick(title, Qt::Key_Up, Qt::AltModifier);
    EXPECT_EQ(fixture.order(), QStringLiteral("ACBD"));
    QTest::keyClick(title, Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(fixture.order(), QStringLiteral("ABCD"));
    // From ABCD the first press gives ABDC. The second finds C at the end and must neither wrap
    // round nor fail.
    QTest::keyClick(title, Qt::Key_Down, Qt::AltModifier);
    QTest::keyClick(title, Qt::Key_Down, Qt::AltModifier); // already last
    EXPECT_EQ(fixture.order(), QStringLiteral("ABDC"));
    EXPECT_TRUE(title->hasFocus());

    ModeEditorTabRow *row = fixture.row("B");
    // The focus goes to the row itself, because in its title field Space would be typed as text.
    row->setFocus();
    QTest::keyClick(row, Qt::Key_Space);
    EXPECT_EQ(fixture.model->selectedTabIDs(), QSet<QUuid> { row->tabID() });
    // isHidden tells the widget's own state, whatever its parents or the window are doing.
    EXPECT_FALSE(fixture.tabs->selectionBar()->isHidden());
    QTest::keyClick(row, Qt::Key_Space);
    EXPECT_TRUE(fixture.model->selectedTabIDs().isEmpty());
    EXPECT_TRUE(fixture.tabs->selectionBar()->isHidden());
}

TEST(ModeEditorTabList, AProtectedTabBlocksDeletingTheSelection)
{
    TabList fixture([](WorkMode &mode) { mode.tabs[1].url = QStringLiteral("chrome://settings"); });
    ModeEditorTabSection *tabs = fixture.tabs;
    EXPECT_FALSE(fixture.row("B")->removeButton()->isEnabled());
    tabs->selectAllButton()->click();
    EXPECT_EQ(fixture.model->selectedTabIDs().size(), 4);
    EXPECT_FALSE(tabs->deleteSelectedButton()->isEnabled());

    // This click unticks B. With A, C and D left the deletion is offered again, and B alone
    // remains afterwards.
    fixture.row("B")->selectionBox()->click();
    EXPECT_TRUE(tabs->deleteSelectedButton()->isEnabled());
    tabs->deleteSelectedButton()->click();
    EXPECT_EQ(fixture.order(), QStringLiteral("B"));
    EXPECT_TRUE(fixture.model->selectedTabIDs().isEmpty());

    // Even when asked directly, a protected tab stays.
    fixture.model->selectAll();
    // The rule is kept in the model too, not just by the disabled button. The selection is emptied
    // although the tab in it was not deleted.
    fixture.model->deleteSelection();
    EXPECT_EQ(fixture.order(), QStringLiteral("B"));
    EXPECT_TRUE(fixture.model->selectedTabIDs().isEmpty());
}

TEST(ModeEditorTabList, GroupsAndRoles)
{
    TabList fixture;
    ModeEditorTabSection *tabs = fixture.tabs;
    fixture.row("A")->selectionBox()->click();
    fixture.row("C")->selectionBox()->click();

    tabs->groupField()->setText(QStringLiteral("  Отчёт  "));
    // The name is trimmed and goes to the two selected tabs, A and C; B between them stays without
    // a group.
    tabs->applyGroupButton()->click();
    EXPECT_EQ(fixture.model->draft().tabs[0].groupName, QStringLiteral("Отчёт"));
    EXPECT_EQ(fixture.model->draft().tabs[1].groupName, std::nullopt);
    EXPECT_EQ(fixture.model->draft().tabs[2].groupName, QStringLiteral("Отчёт"));
    EXPECT_EQ(fixture.row("A")->groupField()->text(), QStringLiteral("Отчёт"));
    tabs->groupField()->setText(QStringLiteral("   "));
    // Applying a blank name takes the group away from the selected tabs.
    tabs->applyGroupButton()->click();
    EXPECT_EQ(fixture.model->draft().tabs[0].groupName, std::nullopt);

    // A row's own field stores what was typed, but spaces alone as no group.
    QTest::keyClicks(fixture.row("B")->groupField(), QStringLiteral(" X "));
    EXPECT_EQ(fixture.model->draft().tabs[1].groupName, QStringLiteral(" X "));
    fixture.row("B")->groupField()->clear();
    // The typing goes key by key. The field must keep its spaces while the draft holds no group;
    // writing the draft back into it would wipe out a name that begins with a space.
    QTest::keyClicks(fixture.row("B")->groupField(), QStringLiteral("  "));
    EXPECT_EQ(fixture.model->draft().tabs[1].groupName, std::nullopt);
    EXPECT_EQ(fixture.row("B")->groupField()->text(), QStringLiteral("  "));

    const QList<QAction *> roles = tabs->roleMenu()->actions();
    // The entries are taken by index below, so their number is settled first.
    ASSERT_EQ(roles.size(), 5);
    EXPECT_EQ(roles[4]->text(), QStringLiteral("Глобальная"));
    // A and C are still selected. The bulk role sets the pin as well: global pins both, and the
    // entry triggered after it unpins them again.
    roles[4]->trigger();
    EXPECT_EQ(fixture.model->draft().tabs[0].role, TabRole::global);
    EXPECT_TRUE(fixture.model->draft().tabs[0].isPinned);
    EXPECT_FALSE(fixture.model->draft().tabs[1].isPinned);
    roles[3]->trigger();
    EXPECT_FALSE(fixture.model->draft().tabs[2].isPinned);

    // The row's picker changes the role only.
    QComboBox *picker = fixture.row("D")->rolePicker();
    picker->setCurrentIndex(0);
    // Qt sends activated when a user picks an entry, not when the index is set from code, so the
    // test sends it itself.
    emit picker->activated(0);
    EXPECT_EQ(fixture.model->draft().tabs[3].role, TabRole::core);
    // D is core now and still unpinned, unlike after a role from the bulk menu.
    EXPECT_FALSE(fixture.model->draft().tabs[3].isPinned);
}

TEST(ModeEditorTabList, CleaningReportsDuplicatesOrTrackingAndDropsFoldedTabsFromTheSelection)
{
    TabList fixture([](WorkMode &mode) {
        // Without its tracking parameter this address equals A's. It is set before C is removed,
        // because the removal shifts D from index 3 to 2.
        mode.tabs[3].url = QStringLiteral("https://a.example/page?utm_source=mail");
        mode.tabs.remove(2); // A, B, D: D folds into A
    });
    fixture.model->selectAll();
    fixture.tabs->cleanButton()->click();
    EXPECT_EQ(fixture.order(), QStringLiteral("AB"));
    EXPECT_EQ(fixture.store->toast(), QStringLiteral("Удалено дубликатов: 1"));
    // D was selected and is gone, so its identifier must leave the selection too; otherwise the
    // selection would count a tab that does not exist.
    EXPECT_EQ(fixture.model->selectedTabIDs(), (QSet<QUuid> { fixture.id("A"), fixture.id("B") }));
    EXPECT_EQ(fixture.tabs->rows().size(), 2);

    // With no duplicates left the other message appears, even though the remaining addresses carry
    // no parameters. The same holds below for an empty list.
    fixture.tabs->cleanButton()->click();
    EXPECT_EQ(fixture.store->toast(), QStringLiteral("Tracking-параметры удалены"));
    fixture.model->selectAll();
    fixture.model->deleteSelection();
    fixture.tabs->cleanButton()->click();
    EXPECT_EQ(fixture.store->toast(), QStringLiteral("Tracking-параметры удалены"));
    EXPECT_FALSE(fixture.tabs->emptyState()->isHidden());
    EXPECT_EQ(fixture.tabs->countLabel()->text(), QStringLiteral("0 вкладок"));
}

// The add button follows the text in the field: off when empty, off for a mailto address, on for a
// web address with a host.
TEST(ModeEditorTabList, AddingATab)
{
    TabList fixture;
    ModeEditorTabSection *tabs = fixture.tabs;
    EXPECT_EQ(tabs->addField()->placeholderText(), QStringLiteral("https://example.com"));
    EXPECT_FALSE(tabs->addButton()->isEnabled());
    tabs->addField()->setText(QStringLiteral("mailto:a@b.c"));
    EXPECT_FALSE(tabs->addButton()->isEnabled());
    tabs->addField()->setText(QStringLiteral("HTTPS://Example.COM/?utm_source=x"));
    ASSERT_TRUE(tabs->addButton()->isEnabled());
    tabs->addButton()->click();

    const BrowserTab &added = fixture.model->draft().tabs.back();
    EXPECT_EQ(added.title, QStringLiteral("Example.COM"));
    EXPECT_EQ(added.url, QStringLiteral("https://example.com"));
    EXPECT_EQ(added.domain, QStringLiteral("example.com"));
    EXPECT_EQ(added.role, TabRole::session);
    // Adding clears the field, and that in turn switches the button off, so a second click cannot
    // add the same tab twice.
    EXPECT_EQ(tabs->addField()->text(), QString());
    EXPECT_FALSE(tabs->addButton()->isEnabled());
    EXPECT_EQ(tabs->countLabel()->text(), QStringLiteral("5 вкладок"));
    EXPECT_EQ(tabs->rows().back()->urlText(), QStringLiteral("https://example.com"));

    // Two pages of one local server read apart before the browser has titled them.
    tabs->addField()->setText(QStringLiteral("http://127.0.0.1:8000/docs/start?lang=ru"));
    tabs->addButton()->click();
    // Port and query are left out of the title, but the path stays, which is what tells the pages
    // apart.
    EXPECT_EQ(tabs->rows().back()->titleField()->text(), QStringLiteral("127.0.0.1/docs/start"));
}

// With a selection, on a sheet wide enough for one line: a rule parts the selection's actions
// (from the group field on) from the two that are always there; "Удалить выбранные" is written in
// red, and a selected row's buttons are bare symbols on its fill.
TEST(ModeEditorTabList, TheBulkBarPartsTheSelectionsActionsAndMarksTheDeletion)
{
    TabList fixture;
    fixture.sheet->resize(1400, 760);
    ModeEditorTabSection *tabs = fixture.tabs;
    fixture.model->selectAll();
    // Showing the bar posts a layout request. It is delivered here so that the positions measured
    // below are the final ones.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // Brings the centres into the section's coordinates. Widgets with different parents can then
    // be compared, and the same points serve to pick pixels from the section's picture.
    const auto centre = [&](QWidget *widget) { return widget->mapTo(tabs, widget->rect().center()); };
    QWidget *rule = tabs->selectionRule();
    EXPECT_LT(centre(tabs->cleanButton()).x(), centre(rule).x());
    EXPECT_LT(centre(rule).x(), centre(tabs->groupField()).x());
    EXPECT_NEAR(centre(rule).y(), centre(tabs->cleanButton()).y(), 4) << "one line";
    const QImage section = tabs->grab().toImage();
    // The line's centre must differ from the background 4 pixels to its left: a rule that has a
    // place but paints nothing would fail.
    EXPECT_NE(section.pixelColor(centre(rule)), section.pixelColor(centre(rule) - QPoint(4, 0))) << "drawn";

    const QColor red = QuorvelPalette::light().red;
    const QImage deletion = tabs->deleteSelectedButton()->grab().toImage();
    // Counts pixels within 40 of the palette's red in each channel. The margin lets in the
    // softened edges of the letters, and more than 20 such pixels pass as a red label.
    int reddish = 0;
    for (int y = 0; y < deletion.height(); ++y) {
        for (int x = 0; x < deletion.width(); ++x) {
            const QColor seen = deletion.pixelColor(x, y);
            reddish += qAbs(seen.red() - red.red()) < 40 && qAbs(seen.green() - red.green()) < 40
                && qAbs(seen.blue() - red.blue()) < 40;
        }
    }
    EXPECT_GT(reddish, 20) << "a red label";

    ModeEditorTabRow *row = fixture.row("A");
    const QImage picture = row->grab().toImage();
    // The casts give the three buttons one common type, without which the braced list has no
    // element type.
    for (QWidget *button : { static_cast<QWidget *>(row->selectionBox()), static_cast<QWidget *>(row->iconButton()),
             static_cast<QWidget *>(row->removeButton()) }) {
        // One point lies 3 pixels inside the button's left edge, the other 4 pixels outside it.
        // Equal colours mean that the button paints no background of its own over the selected
        // row.
        const QPoint inside = button->mapTo(row, QPoint(3, button->height() / 2));
        const QPoint beside = button->mapTo(row, QPoint(-4, button->height() / 2));
        EXPECT_EQ(picture.pixelColor(inside), picture.pixelColor(beside)) << button->accessibleName().toStdString();
    }
}

// Adds picture files and the answers of the file panel to the editor. The base opens the editor
// first; the two paths are set after that.
struct Icons : TabList {
    QString home = QuorvelTest::homeDirectory();
    QString folder = CustomIconStore::defaultFolder();

    // Writes a source file and returns its path. The contents are short words rather than images,
    // so a copy can be recognised by its bytes.
    QString picture(const QString &name, const QByteArray &bytes)
    {
        const QString path = home + QLatin1Char('/') + name;
        AtomicFile::write(path, bytes);
        return path;
    }
    void choose(const QString &tab, const std::optional<QString> &answer)
    {
        // The answer has to be waiting before the click, which asks for the file. No value stands
        // for a cancelled panel.
        panels.answers = { answer };
        row(tab)->iconButton()->click();
    }
    // Gives nothing both for a tab without an icon and for a title that is not in the draft.
    std::optional<QString> iconOf(const QString &tab) const
    {
        for (const BrowserTab &each : model->draft().tabs) {
            if (each.title == tab)
                return each.customIconPath;
        }
        return std::nullopt;
    }
    // Lists the names in the icon folder, so a copy left behind by an earlier choice shows up.
    QStringList files() const { return QDir(folder).entryList(QDir::Files); }
};

TEST(ModeEditorTabList, IconsAreCopiedUnderTheTabsIdentifier)
{
    Icons fixture;
    const QString name = formatUuid(fixture.id("A"));
    // The copy is named after the tab, not the source, and its extension is put in lower case:
    // one.PNG becomes the identifier followed by .png.
    fixture.choose("A", fixture.picture(QStringLiteral("one.PNG"), "one"));
    const QString png = fixture.folder + QLatin1Char('/') + name + QStringLiteral(".png");
    EXPECT_EQ(fixture.iconOf("A"), png);
    // The copy can be read and written by its owner alone.
    EXPECT_EQ(QuorvelTest::modeOf(png), 0600u);
    EXPECT_EQ(fixture.panels.shownPanels.back().document, FilePanelSettings::Document::image);
    EXPECT_EQ(fixture.row("A")->icon()->content().localIconPath, png);

    fixture.choose("A", fixture.picture(QStringLiteral("two.png"), "two"));
    EXPECT_EQ(fixture.iconOf("A"), png);
    EXPECT_EQ(QuorvelTest::readFile(png), QByteArray("two"));
    // A second PNG has the same target name, so it replaces the first and one file remains.
    EXPECT_EQ(fixture.files(), QStringList { name + QStringLiteral(".png") });

    // Source and target are one file here. Clearing or removing the target before reading the
    // source would lose the icon.
    fixture.choose("A", png); // the current icon itself
    EXPECT_EQ(QuorvelTest::readFile(png), QByteArray("two"));
    EXPECT_EQ(fixture.iconOf("A"), png);

    fixture.choose("A", fixture.picture(QStringLiteral("v.svg"), "<svg/>"));
    EXPECT_EQ(fixture.iconOf("A"), fixture.folder + QLatin1Char('/') + name + QStringLiteral(".svg"));
    // Another extension makes another file name, so the SVG is written beside the PNG, which stays
    // in the folder.
    EXPECT_EQ(fixture.files().size(), 2);

    // Emptied first, so that a toast raised by the cancelled choice cannot be mistaken for an
    // earlier one.
    fixture.store->setToast(QString());
    fixture.choose("A", std::nullopt); // cancelled
    EXPECT_EQ(fixture.store->toast(), QString());
}

TEST(ModeEditorTabList, ARefusedImageLeavesTheEarlierIconAndTheDraft)
{
    Icons fixture;
    fixture.choose("A", fixture.picture(QStringLiteral("icon.png"), "earlier"));
    const std::optional<QString> earlier = fixture.iconOf("A");
    ASSERT_TRUE(earlier);

    const QString pipe = fixture.home + QStringLiteral("/pipe.png");
    // Opening a pipe for reading can wait for a writer without end, so it has to be refused rather
    // than read.
    QuorvelTest::plant(pipe, QuorvelTest::Planted::pipe);
    const QString directory = fixture.home + QStringLiteral("/folder.png");
    ASSERT_TRUE(QDir().mkpath(directory));
    const QString huge = fixture.home + QStringLiteral("/huge.png");
    // One byte over the limit; a sparse file has that size without filling the disk.
    QuorvelTest::plant(huge, QuorvelTest::Planted::sparseFile, CustomIconStore::maxImageBytes + 1);
    for (const QString &source : { pipe, directory, huge }) {
        SCOPED_TRACE(source.toStdString());
        // Copied before the attempt, so the whole draft can be compared afterwards and not just
        // the icon's path.
        const WorkMode draft = fixture.model->draft();
        fixture.choose("A", source);
        // The beginning is compared, since the reason after the colon can differ from source to
        // source.
        EXPECT_TRUE(fixture.store->toast().startsWith(QStringLiteral("Не удалось сохранить иконку: ")));
        EXPECT_EQ(fixture.model->draft(), draft);
        EXPECT_EQ(QuorvelTest::readFile(*earlier), QByteArray("earlier"));
    }

    // A file standing where the folder belongs.
    ASSERT_TRUE(QDir(fixture.folder).removeRecursively());
    // With a plain file under the folder's name the icon cannot be stored there. B had no icon
    // before and must not point at a copy that was never made.
    AtomicFile::write(fixture.folder, "in the way");
    fixture.choose("B", fixture.picture(QStringLiteral("b.png"), "b"));
    EXPECT_TRUE(fixture.store->toast().startsWith(QStringLiteral("Не удалось сохранить иконку: ")));
    EXPECT_EQ(fixture.iconOf("B"), std::nullopt);
}

} // namespace

namespace {

// The widgets Tab visits from start, in order, until it comes back.
QList<QWidget *> tabChain(QWidget *start)
{
    QList<QWidget *> chain;
    // Qt's focus chain is a ring holding widgets that Tab passes over as well, so hidden, disabled
    // and click-only ones are left out. The start itself is not in the result.
    for (QWidget *each = start->nextInFocusChain(); each && each != start; each = each->nextInFocusChain()) {
        if ((each->focusPolicy() & Qt::TabFocus) && each->isVisibleTo(start->window()) && each->isEnabled())
            chain.append(each);
    }
    return chain;
}

// Tab order follows the creation of widgets unless it is set, so a reordered list is the case in
// which it could fall behind what is seen.
TEST(ModeEditorTabList, TabFollowsTheListOrderAndEndsAtTheAddField)
{
    TabList fixture;
    fixture.model->selectAll(); // shows the selection bar
    EXPECT_TRUE(dropText(fixture.row("A"), formatUuid(fixture.id("D")))); // D, A, B, C
    const QList<QWidget *> chain = tabChain(fixture.sheet->nameField());
    // The name field is where the walk starts and so has the index -1, before all the others.
    const auto at = [&](QWidget *widget) { return chain.indexOf(widget); };
    EXPECT_LT(at(fixture.sheet->nameField()), at(fixture.tabs->selectAllButton()));
    EXPECT_LT(at(fixture.tabs->groupField()), at(fixture.row("D")));
    EXPECT_LT(at(fixture.row("D")->titleField()), at(fixture.row("A")));
    EXPECT_LT(at(fixture.row("A")->removeButton()), at(fixture.row("B")->titleField()));
    EXPECT_LT(at(fixture.row("C")->removeButton()), at(fixture.tabs->addField()));
}

} // namespace

// The selection's bar comes in over 0.2 s ease-in-out while the list moves down to make room:
// half-way the list is drawn between its places, at 0.2 s it is in its new one. It leaves the same
// way. Under reduced motion nothing travels: the list is drawn in its new place at once.
TEST(ModeEditorTabList, TheSelectionBarEasesInAndOut)
{
    using namespace std::chrono_literals;
    for (const bool reduced : { false, true }) {
        SCOPED_TRACE(reduced ? "reduced motion" : "full motion");
        TabList fixture;
        fixture.system.set(false, reduced);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(fixture.sheet.get()));
        // Time stands still until the test advances it, so half-way is an exact moment and not a
        // matter of the machine's speed.
        HeldClock clock;
        Transition::setEnabled(true);
        QWidget *list = fixture.tabs->findChild<SurfaceCard *>();
        // The bar and the list in view: nothing moves out of sight.
        fixture.sheet->findChild<QScrollArea *>()->ensureWidgetVisible(fixture.tabs->addField(), 0, 200);
        QWidget *section = fixture.tabs;
        // The place and look of the list before the bar is shown; the way out must end in exactly
        // these.
        const QPoint from = list->mapTo(section, QPoint());
        const QImage still = list->grab().toImage();

        fixture.model->selectAll();
        ASSERT_FALSE(fixture.tabs->selectionBar()->isHidden());
        // The layout already has the list in its new place. The movement is in the drawing alone,
        // which is why the rest compares pictures and not positions.
        const QPoint to = list->mapTo(section, QPoint());
        ASSERT_GT(to.y() - from.y(), 20) << "the bar pushes the list down";
        const QImage chosen = list->grab().toImage();
        // Cuts a piece of the list's size out of the drawn section at a given height, to see
        // whether the list is painted there.
        const auto listAt = [&](int y) { return section->grab(QRect(QPoint(to.x(), y), list->size())).toImage(); };
        clock.advance(0ms);
        clock.advance(100ms);
        // Ease-in-out is symmetric, so at 100 of 200 ms half the way is done: from 100 to 160 the
        // list would be drawn at 130.
        const int middle = (from.y() + to.y()) / 2;
        // Half-way the list (its look crossfading) is drawn where it is most like its picture.
        const double atMiddle = pictureDistance(listAt(middle), chosen);
        const double atNewPlace = pictureDistance(listAt(to.y()), chosen);
        // The list is still fading to its selected look, so neither piece matches exactly. The
        // right place has to be clearly closer instead: less than 0.7 of the other's distance.
        if (reduced)
            EXPECT_LT(atNewPlace, 0.7 * atMiddle) << "in its new place, fading";
        else
            EXPECT_LT(atMiddle, 0.7 * atNewPlace) << "half-way down";
        clock.advance(100ms);
        EXPECT_LT(pictureDistance(listAt(to.y()), chosen), 0.5);

        // Unticking the last of the four empties the selection, and that hides the bar.
        for (const char *title : { "A", "B", "C", "D" })
            fixture.model->toggleSelection(fixture.id(QString::fromLatin1(title)));
        ASSERT_TRUE(fixture.tabs->selectionBar()->isHidden());
        clock.advance(0ms);
        clock.advance(200ms);
        EXPECT_LT(pictureDistance(section->grab(QRect(from, list->size())).toImage(), still), 0.5);
        // Switched off again at the end of each round, so the next fixture is built without
        // running transitions.
        Transition::setEnabled(false);
    }
}
