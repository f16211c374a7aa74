/*
 * Drives the mode editor sheet through its widgets over a store started from a prepared library,
 * then compares the sheet's draft with what the store holds. A test adjusts the state from
 * library() first, passes it to start(), and calls open() last, because open() needs the store to
 * exist. Edits collect in sheet.model()->draft(); saving carries them to the store, while
 * cancelling drops them. Modes are looked up by the id recorded for their original name, so
 * stored("Work") still finds a mode after its name has changed.
 */
#include "ModesFixture.h"
#include "RenderedContrast.h"

#include "core/edits/ModeEdits.h"
#include "model/BoundedText.h"
#include "model/URLNormalizationService.h"
#include "ui/design/IconButton.h"
#include "ui/design/QuorvelButton.h"
#include "ui/design/QuorvelSwitch.h"
#include "ui/design/TokenLabel.h"
#include "ui/design/assets/SymbolCatalog.h"
#include "ui/screens/modes/AccentSwatch.h"
#include "ui/screens/modes/MinuteStepper.h"
#include "ui/screens/modes/ModeEditorModel.h"
#include "ui/screens/modes/ModeEditorTabRow.h"
#include "ui/screens/modes/ModeEditorTabSection.h"
#include "ui/screens/modes/ModeEditorView.h"
#include "ui/screens/modes/ModeSymbolPicker.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

using namespace Quorvel;
using namespace QuorvelTest;

namespace {

// The sheet is built on the store held by the base struct. As a member of the derived struct it is
// destroyed first, so it does not outlive that store.
struct Editor : ModesFixture {
    std::unique_ptr<ModeEditorView> sheet;

    ModeEditorView &open(const QString &name)
    {
        // Opening again replaces and destroys the previous sheet, so a reference returned by an
        // earlier open() is dead from here on.
        sheet = std::make_unique<ModeEditorView>(*store, stored(name));
        theme.attach(sheet.get());
        sheet->show();
        return *sheet;
    }
};

// Opening and saving a mode must not repair values the controls could not have produced
// themselves. Draft, at index 2, gets a sleep delay of 3 and a daily limit of 7, both below what
// the steppers step down to, a lower-case colour, and a parent that is archived and so missing
// from the picker. All four have to come back from the save unchanged.
TEST(ModeEditor, SavingUntouchedKeepsOutOfRangeValuesAndAnArchivedParent)
{
    Editor fixture;
    PersistedState state = fixture.library({ "Work", "Old", "Draft:Old" });
    state.modes[1].isArchived = true;
    state.modes[2].memoryPolicy.sleepAfterMinutes = 3;
    state.modes[2].focusPolicy.dailyLimitMinutes = 7;
    state.modes[2].accentHex = QStringLiteral("#4158d0");
    AppStore &store = fixture.start(state);
    // A copy, since stored() returns a reference into the store and the save below would change
    // what it refers to.
    const WorkMode before = fixture.stored("Draft");

    ModeEditorView &sheet = fixture.open("Draft");
    // The steppers show the stored number as it is instead of clamping it on load. Being already
    // under the lowest step, both have their down button disabled.
    EXPECT_EQ(sheet.sleepStepper()->text(), QStringLiteral("Усыплять после 3 мин"));
    EXPECT_EQ(sheet.limitStepper()->text(), QStringLiteral("Лимит: 7 мин в день"));
    EXPECT_FALSE(sheet.limitStepper()->downButton()->isEnabled());
    EXPECT_FALSE(sheet.sleepStepper()->downButton()->isEnabled());
    EXPECT_EQ(sheet.parentPicker()->currentIndex(), -1); // archived: no entry
    EXPECT_EQ(sheet.parentExplanation()->text(),
        QStringLiteral("Подрежим наследует структуру проекта визуально, но сохраняет собственные вкладки и политики."));
    for (AccentSwatch *swatch : sheet.swatches())
        EXPECT_FALSE(swatch->isRinged()) << "a colour differing only in letter case rings nothing";
    // The swatch names its colour in capitals, so this is the same colour as the stored #4158d0,
    // yet the loop above expects it to stay without a ring.
    EXPECT_EQ(sheet.swatches()[1]->accessibleName(), QStringLiteral("Выбрать цвет #4158D0"));

    sheet.saveButton()->click();
    WorkMode expected = before;
    // The modification time is taken from the result, so the whole-mode comparison does not depend
    // on when the save happened.
    expected.updatedAt = store.state().modes[2].updatedAt;
    expected.tabs = URLNormalizationService::deduplicated(before.tabs); // the store's own normalisation
    EXPECT_EQ(fixture.stored("Draft"), expected);
    EXPECT_EQ(fixture.stored("Draft").memoryPolicy.sleepAfterMinutes, 3);
    EXPECT_EQ(fixture.stored("Draft").focusPolicy.dailyLimitMinutes, 7);
    // The picker had no entry to show for this parent, and an index of -1 must not be saved as "no
    // parent".
    EXPECT_EQ(fixture.stored("Draft").parentModeID, fixture.ids.value("Old"));
    EXPECT_EQ(store.toast(), QStringLiteral("Режим «Draft» сохранён"));
    EXPECT_FALSE(sheet.isVisible());
}

// Covers both ends of the steppers' ranges and the switch that turns the daily limit on and off.
// Steps are added to the current value rather than snapped to multiples, and a step that would
// leave the range lands on its bound.
TEST(ModeEditor, SteppingClampsAndTheLimitToggleForgetsTheLimit)
{
    Editor fixture;
    PersistedState state = fixture.library({ "Work" });
    state.modes[0].memoryPolicy.sleepAfterMinutes = 3;
    fixture.start(state);
    ModeEditorView &sheet = fixture.open("Work");

    EXPECT_TRUE(sheet.limitStepper()->isHidden());
    sheet.limitSwitch()->click();
    EXPECT_FALSE(sheet.limitStepper()->isHidden());
    EXPECT_EQ(sheet.model()->draft().focusPolicy.dailyLimitMinutes, 60);
    // The button is disabled at the upper bound of 480, and click() does nothing on a disabled
    // button, so surplus presses cannot push the value further.
    for (int press = 0; press < 40; ++press)
        sheet.limitStepper()->upButton()->click();
    EXPECT_EQ(sheet.model()->draft().focusPolicy.dailyLimitMinutes, 480);
    EXPECT_FALSE(sheet.limitStepper()->upButton()->isEnabled());
    sheet.limitSwitch()->click();
    // Off is stored as no value at all, not as zero. Switching on again therefore starts from 60
    // and not from the 480 reached before.
    EXPECT_EQ(sheet.model()->draft().focusPolicy.dailyLimitMinutes, std::nullopt);
    EXPECT_TRUE(sheet.limitStepper()->isHidden());
    sheet.limitSwitch()->click();
    EXPECT_EQ(sheet.model()->draft().focusPolicy.dailyLimitMinutes, 60);

    sheet.sleepStepper()->upButton()->click(); // 3 → 8, not 5 then 10
    EXPECT_EQ(sheet.model()->draft().memoryPolicy.sleepAfterMinutes, 8);
    // The first press would give 8 - 5 = 3, which is under the minimum, so it lands on 5; the
    // other four leave it there.
    for (int press = 0; press < 5; ++press)
        sheet.sleepStepper()->downButton()->click();
    EXPECT_EQ(sheet.model()->draft().memoryPolicy.sleepAfterMinutes, 5);
}

// Two limits behave differently here. The name limit cuts the stored name itself, while the limit
// on shown text shortens what the title field displays and leaves the stored title whole as long
// as nobody edits it.
TEST(ModeEditor, ANameLongerThanTheLimitShowsCutAndEditsStoreAtMostTheLimit)
{
    Editor fixture;
    PersistedState state = fixture.library({ "Work", "Imported" }, 2);
    // As a library written elsewhere may hold it, with a grapheme of two units across the limit.
    const QString imported
        = QString(modeNameLimit - 1, QChar(u'д')) + QStringLiteral("\U0001F600") + QString(5000, QChar(u'я'));
    // Renaming after library() has recorded the ids keeps stored("Imported") working, because that
    // lookup goes by id.
    state.modes[1].name = imported;
    state.modes[1].tabs[1].title = QString(10 * shownTextLimit, QChar(u'т'));
    AppStore &store = fixture.start(state);

    ModeEditorView &sheet = fixture.open("Imported");
    // The emoji takes two UTF-16 units, the last one inside the limit and the first one past it.
    // Cutting exactly at the limit would leave half a surrogate pair, so the expected name is one
    // unit shorter than the limit.
    const QString cut = QString(modeNameLimit - 1, QChar(u'д'));
    EXPECT_EQ(sheet.nameField()->maxLength(), modeNameLimit);
    EXPECT_EQ(sheet.nameField()->text(), cut) << "the emoji does not fit whole";
    EXPECT_EQ(sheet.tabSection()->rows()[1]->titleField()->text().size(), shownTextLimit);
    EXPECT_EQ(fixture.stored("Imported").name, cut) << "the library came in with the name cut";

    // Saving untouched: the store's edit applies the same limit; the untouched title stays whole.
    sheet.saveButton()->click();
    EXPECT_EQ(fixture.stored("Imported").name, cut);
    EXPECT_EQ(fixture.stored("Imported").tabs[1].title.size(), 10 * shownTextLimit);
    // Read back from the state file, so the cut is checked on disk as well as in memory.
    EXPECT_EQ(readStateFile().modes[1].name, cut);
    EXPECT_EQ(store.toast(), QStringLiteral("Режим «") + cut + QStringLiteral("» сохранён"));

    // Typing stops at the limit.
    ModeEditorView &again = fixture.open("Imported");
    // Moves the cursor to the end without selecting, so the typed keys append instead of replacing
    // the name.
    again.nameField()->end(false);
    // The cut name leaves one unit free: "x" fits, while "y" and "z" are refused by the field's
    // maximum length.
    QTest::keyClicks(again.nameField(), QStringLiteral("xyz"));
    EXPECT_EQ(again.nameField()->text(), cut + QStringLiteral("x"));
    again.saveButton()->click();
    EXPECT_EQ(fixture.stored("Imported").name, cut + QStringLiteral("x"));
}

// Touches nearly every kind of control before leaving the sheet, once by the button and once by
// the key. The edits must stay in the draft, so the encoded library has to match the one taken
// before opening, and the state file has to agree with the store.
TEST(ModeEditor, CancelOrEscapeAfterManyEditsLeavesTheLibraryAsItWas)
{
    for (const bool escape : { false, true }) {
        SCOPED_TRACE(escape ? "Escape" : "Отмена");
        Editor fixture;
        AppStore &store = fixture.start(fixture.library({ "Work", "Reading" }, 3));
        const QByteArray before = fixture.encodedLibrary();
        ModeEditorView &sheet = fixture.open("Work");

        QTest::keyClicks(sheet.nameField(), QStringLiteral(" renamed"));
        sheet.swatches()[3]->click();
        sheet.autoplaySwitch()->click();
        sheet.limitSwitch()->click();
        sheet.sleepStepper()->upButton()->click();
        sheet.parentPicker()->setCurrentIndex(1);
        // setCurrentIndex() does not emit activated(), which Qt reserves for a choice made by the
        // user, so the signal is sent by hand to imitate one.
        emit sheet.parentPicker()->activated(1);
        ModeEditorTabSection *tabs = sheet.tabSection();
        // All three tabs are selected, given another role and deleted, then a new one is added, so
        // the draft's tab list is changed in several ways at once.
        tabs->selectAllButton()->click();
        tabs->roleMenu()->actions()[0]->trigger();
        tabs->deleteSelectedButton()->click();
        QTest::keyClicks(tabs->addField(), QStringLiteral("https://new.example"));
        tabs->addButton()->click();
        // Without this check the test could pass because no edit had reached the draft.
        ASSERT_NE(sheet.model()->draft(), fixture.stored("Work"));

        if (escape)
            QTest::keyClick(sheet.nameField(), Qt::Key_Escape);
        else
            sheet.cancelButton()->click();
        EXPECT_FALSE(sheet.isVisible());
        EXPECT_EQ(sheet.result(), QDialog::Rejected);
        EXPECT_EQ(fixture.encodedLibrary(), before);
        EXPECT_EQ(readStateFile().modes, store.state().modes);
    }
}

// Return means three things depending on the focused field: add a tab, apply a group, or save the
// sheet. The first two must not also reach the dialog, or it would close in the middle of an edit.
TEST(ModeEditor, ReturnSavesExceptInTheFieldsWithTheirOwnButton)
{
    Editor fixture;
    AppStore &store = fixture.start(fixture.library({ "Work", "Reading" }, 2));
    ModeEditorView &sheet = fixture.open("Work");
    ModeEditorTabSection *tabs = sheet.tabSection();

    // The add field adds (when it can) and keeps the sheet open.
    QTest::keyClicks(tabs->addField(), QStringLiteral("ftp://x"));
    QTest::keyClick(tabs->addField(), Qt::Key_Return);
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_EQ(sheet.model()->draft().tabs.size(), 2);
    // Emptied first, so that the next address is not typed onto the end of the refused one.
    tabs->addField()->clear();
    QTest::keyClicks(tabs->addField(), QStringLiteral("https://Added.example/page"));
    QTest::keyClick(tabs->addField(), Qt::Key_Return);
    EXPECT_TRUE(sheet.isVisible());
    ASSERT_EQ(sheet.model()->draft().tabs.size(), 3);
    EXPECT_EQ(tabs->addField()->text(), QString());

    // The group field applies the group.
    tabs->rows()[0]->selectionBox()->click();
    QTest::keyClicks(tabs->groupField(), QStringLiteral(" Report "));
    QTest::keyClick(tabs->groupField(), Qt::Key_Return);
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_EQ(sheet.model()->draft().tabs[0].groupName, QStringLiteral("Report"));

    // Anywhere else Return is Сохранить.
    QTest::keyClicks(sheet.nameField(), QStringLiteral("!"));
    QTest::keyClick(sheet.nameField(), Qt::Key_Return);
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
    // Still asked for as "Work": the fixture maps that name to the id, which the rename leaves
    // alone.
    EXPECT_EQ(fixture.stored("Work").name, QStringLiteral("Work!"));
    EXPECT_EQ(fixture.stored("Work").tabs.size(), 3);
    EXPECT_EQ(store.toast(), QStringLiteral("Режим «Work!» сохранён"));
}

// The six colours on the basics card, as painted: each stands 3:1 from the card in either
// appearance (the darkest one used to vanish on the dark card).
// The symbol is picked among the application's own drawings, by pointer or keyboard: one Tab stop,
// arrows move without choosing, Return picks and stays in the sheet. A stored name the table lacks
// is kept until another is picked.
TEST(ModeEditor, TheSymbolIsPickedFromTheApplicationsOwnIcons)
{
    Editor fixture;
    PersistedState state = fixture.library({ "Work", "Odd" });
    state.modes[0].symbol = QStringLiteral("briefcase");
    state.modes[1].symbol = QStringLiteral("circle.grid.2x2.custom");
    AppStore &store = fixture.start(state);

    ModeEditorView &sheet = fixture.open("Work");
    for (QLineEdit *field : sheet.findChildren<QLineEdit *>())
        EXPECT_NE(field->placeholderText(), QStringLiteral("Имя символа")) << "no name to type";
    ModeSymbolPicker *picker = sheet.symbolPicker();
    ASSERT_TRUE(picker);
    const QStringList names = picker->names();
    EXPECT_GT(names.size(), 100);
    // A set drops duplicates, so equal sizes mean that no symbol is listed twice.
    EXPECT_EQ(QSet<QString>(names.cbegin(), names.cend()).size(), names.size());
    for (const QString &name : names)
        EXPECT_TRUE(SymbolCatalog::shared().contains(name)) << name.toStdString();
    EXPECT_EQ(picker->picked(), QStringLiteral("briefcase"));

    // Tab goes from the goal to the grid, and from the grid straight on to the strategy.
    QList<QWidget *> stops;
    // The focus chain also holds widgets that Tab skips, so the walk keeps those that accept Tab,
    // are enabled and are not hidden within the sheet. The chain is a ring, and the walk stops at
    // the second stop found.
    for (QWidget *each = sheet.goalField()->nextInFocusChain(); stops.size() < 2; each = each->nextInFocusChain()) {
        if ((each->focusPolicy() & Qt::TabFocus) && each->isVisibleTo(&sheet) && each->isEnabled())
            stops.append(each);
    }
    EXPECT_EQ(stops, (QList<QWidget *> { picker, sheet.strategyPicker() }));

    picker->setFocus(Qt::TabFocusReason);
    QTest::keyClick(picker, Qt::Key_Right);
    QTest::keyClick(picker, Qt::Key_Down);
    // Relies on the picker's rows following the order of names(), as does the mouse click on the
    // third item below.
    const QString pointed = names.value(picker->currentIndex().row());
    EXPECT_NE(pointed, QStringLiteral("briefcase"));
    EXPECT_EQ(sheet.model()->draft().symbol, QStringLiteral("briefcase")) << "moving chooses nothing";
    QTest::keyClick(picker, Qt::Key_Return);
    EXPECT_EQ(sheet.model()->draft().symbol, pointed);
    EXPECT_TRUE(sheet.isVisible()) << "Return in the grid picks, it does not save";
    // Picking changes the draft alone; the store keeps the old symbol until the save button is
    // clicked.
    EXPECT_EQ(fixture.stored("Work").symbol, QStringLiteral("briefcase"));

    const QModelIndex third = picker->model()->index(2, 0);
    // An item view takes mouse events on its viewport, and visualRect() is given in viewport
    // coordinates, so the click must go there and not to the picker itself.
    QTest::mouseClick(picker->viewport(), Qt::LeftButton, {}, picker->visualRect(third).center());
    EXPECT_EQ(sheet.model()->draft().symbol, names[2]);
    sheet.saveButton()->click();
    EXPECT_EQ(fixture.stored("Work").symbol, names[2]);

    ModeEditorView &odd = fixture.open("Odd");
    EXPECT_EQ(odd.symbolPicker()->picked(), QStringLiteral("circle.grid.2x2.custom"));
    odd.saveButton()->click();
    EXPECT_EQ(fixture.stored("Odd").symbol, QStringLiteral("circle.grid.2x2.custom"));
    Q_UNUSED(store);
}

TEST(ModeEditor, EverySwatchStandsOutFromTheCardInBothAppearances)
{
    for (const QString &appearance : { QStringLiteral("Light"), QStringLiteral("Dark") }) {
        Editor fixture;
        // Set before start(), so the preference is already in place when the store is bootstrapped
        // and the sheet is created.
        fixture.harness.preferences.setValue(PreferenceKeys::appearanceMode, appearance);
        fixture.start(fixture.library({ "Work" }));
        ModeEditorView &sheet = fixture.open("Work");
        // Lets pending layout and paint events run before the sheet is grabbed.
        QCoreApplication::processEvents();
        const QImage image = sheet.grab().toImage();
        for (AccentSwatch *swatch : sheet.swatches()) {
            // Pulls every side in by 2 pixels, so a 28 by 28 swatch would be measured as 24 by 24.
            const QRect circle = rectIn(swatch, &sheet).adjusted(2, 2, -2, -2);
            EXPECT_GE(edgeContrast(image, circle, besideLeft(image, circle)), 3.0)
                << qPrintable(appearance) << ' ' << qPrintable(swatch->hex());
        }
    }
}

// After "Добавить вкладку", or Return in the address field, the field has the focus and is in
// view, although the new row pushed it down; the next address goes straight in.
TEST(ModeEditor, AddingATabKeepsTheAddressFieldFocusedAndInView)
{
    Editor fixture;
    // Twelve tabs make the list long enough for the address field's position to depend on
    // scrolling.
    fixture.start(fixture.library({ "Work" }, 12));
    ModeEditorView &sheet = fixture.open("Work");
    sheet.activateWindow();
    // A widget reports hasFocus() only while its window is active, so the focus checks below need
    // this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&sheet));
    ModeEditorTabSection *tabs = sheet.tabSection();
    QLineEdit *field = tabs->addField();
    auto *scroll = sheet.findChild<QScrollArea *>();
    ASSERT_NE(scroll, nullptr);
    // True when the whole field, mapped to viewport coordinates, lies inside the viewport; a
    // partly visible field does not count.
    const auto inView = [&] {
        const QRect shown(field->mapTo(scroll->viewport(), QPoint(0, 0)), field->size());
        return scroll->viewport()->rect().contains(shown);
    };
    for (const bool byButton : { true, false }) {
        SCOPED_TRACE(byButton ? "button" : "Return");
        // Scrolled to the end, where the field is, as the user would once the sheet is laid out.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            // Repeated on each poll, because the maximum can still grow while the sheet is being
            // laid out.
            scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
            return inView();
        }));
        field->setFocus(Qt::MouseFocusReason);
        const qsizetype before = sheet.model()->draft().tabs.size();
        // Measured within the scrolled content, so scrolling leaves it unchanged and only a change
        // of layout can move it.
        const int fieldTop = field->mapTo(scroll->widget(), QPoint(0, 0)).y();
        // The last letter differs between the two rounds, so the second address does not duplicate
        // the first.
        QTest::keyClicks(field, QStringLiteral("https://added.example/") + (byButton ? u'b' : u'r'));
        if (byButton)
            QTest::mouseClick(tabs->addButton(), Qt::LeftButton);
        else
            QTest::keyClick(field, Qt::Key_Return);
        EXPECT_EQ(sheet.model()->draft().tabs.size(), before + 1);
        EXPECT_TRUE(sheet.isVisible());
        EXPECT_TRUE(field->hasFocus());
        EXPECT_TRUE(field->text().isEmpty());
        // Once the new row is laid out above it, the field is still to be seen.
        ASSERT_TRUE(QTest::qWaitFor([&] { return field->mapTo(scroll->widget(), QPoint(0, 0)).y() > fieldTop; }));
        // The wait above has already seen the field move down, so this cannot succeed on the
        // geometry from before the row was added.
        EXPECT_TRUE(QTest::qWaitFor(inView, 5000));
    }
}

// Changes to the store and the model while a title is being edited must update the sheet in place.
// Rebuilding the row would lose its focus, and setting its text again would send the cursor to the
// end.
TEST(ModeEditor, TypingKeepsFocusCursorAndTextWhileTheStoreChanges)
{
    Editor fixture;
    AppStore &store = fixture.start(fixture.library({ "Work", "Reading", "Old" }, 2));
    ModeEditorView &sheet = fixture.open("Work");
    sheet.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&sheet));
    ModeEditorTabRow *row = sheet.tabSection()->rows()[1];
    QLineEdit *title = row->titleField();
    title->setFocus();
    ASSERT_TRUE(title->hasFocus());
    title->end(false);
    QTest::keyClicks(title, QStringLiteral("xyz"));
    // Put in the middle of the text, so that a reset of the field would show as a moved cursor.
    title->setCursorPosition(2);

    sheet.parentPicker()->setCurrentIndex(1); // "Reading"
    emit sheet.parentPicker()->activated(1);
    store.setToast(QStringLiteral("Сообщение"));
    store.modeEdits().add(); // as from the tray
    sheet.model()->setTabGroup(row->tabID(), QStringLiteral("x"));

    // Compares pointers: the row must be the same widget, not an equal replacement.
    EXPECT_EQ(sheet.tabSection()->rows()[1], row);
    EXPECT_EQ(title->text(), QStringLiteral("Work1xyz"));
    EXPECT_EQ(title->cursorPosition(), 2);
    EXPECT_TRUE(title->hasFocus());
    // The mode added meanwhile has joined the list, and the edited mode itself is not among the
    // entries.
    EXPECT_EQ(sheet.parentPicker()->count(), 4); // Верхний уровень, Reading, Old, Новый режим
    EXPECT_EQ(sheet.parentPicker()->currentText(), QStringLiteral("Reading"));
    EXPECT_EQ(sheet.parentPicker()->itemText(3), QStringLiteral("Новый режим"));
}

} // namespace
