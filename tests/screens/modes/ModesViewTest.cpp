/*
 * Drives the modes screen through row clicks, key presses, menu actions, drops and dialog buttons,
 * then checks the widgets, the stored order and the store's toast. Each test builds its own
 * Library, prepares a PersistedState with library(), adjusts it where needed and passes it to
 * show(), which starts the store before it builds the view on it. What the screen lists and what
 * the store keeps are read separately, because tree order and stored order can differ. The last
 * test also turns animation on, under a clock it holds itself, and compares pictures of the
 * overview.
 */
#include "ModesFixture.h"
#include "MovementFrames.h"
#include "SessionKeys.h"

#include "core/edits/ModeEdits.h"
#include "model/ModelCodec.h"
#include "ui/design/QuorvelButton.h"
#include "ui/design/SectionHeading.h"
#include "ui/design/TokenLabel.h"
#include "ui/design/Transition.h"
#include "ui/screens/common/CompactTabRow.h"
#include "ui/screens/modes/ModeEditorView.h"
#include "ui/screens/modes/ModeListRow.h"
#include "ui/screens/modes/ModeOverviewCard.h"
#include "ui/screens/modes/ModePolicyCard.h"
#include "ui/screens/modes/ModesView.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace Quorvel;
using namespace QuorvelTest;

namespace {

// The window belongs to this struct and the store to its ModesFixture base. Members of a derived
// struct are destroyed before its base, so the view goes away while the store it refers to still
// exists.
struct Library : ModesFixture {
    std::unique_ptr<QWidget> window;
    // Not owned here: adding it to the layout makes the window its parent, which deletes it. Null
    // until show() has run.
    ModesView *view = nullptr;

    // Call it once per Library, before listed() or row(), since both go through the view.
    ModesView &show(const PersistedState &state, const GlobalKeys *keys = nullptr)
    {
        // Has to come first: the view takes *store in its constructor.
        start(state);
        window = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(window.get());
        view = new ModesView(*store, keys);
        layout->addWidget(view);
        theme.attach(window.get());
        window->resize(1000, 800);
        window->show();
        return *view;
    }

    // Reads the labels in the order the view gives its rows, so it tells what the user sees;
    // storedOrder() tells what the store holds. Names are joined by a space, so a name that itself
    // contains one cannot be told apart from two names.
    QString listed() const
    {
        QStringList names;
        for (ModeListRow *row : view->rows())
            names.append(row->nameLabel()->text());
        return names.join(QLatin1Char(' '));
    }
    // Looks up by the name the mode had when library() built it. The id stays the same through a
    // rename, so the old name still finds the row.
    ModeListRow *row(const QString &name) const { return view->row(ids.value(name)); }
};

TEST(ModesView, ListsTheTreeWithArchivedModesFadedAndTheActiveOneMarked)
{
    Library fixture;
    // An entry "B:A" makes B a child of A. The stored order here is B, A, D, C, while the list
    // shows the tree: A, its children B and C, then D. Indices into state.modes follow the stored
    // order, so modes[3] is C.
    PersistedState state = fixture.library({ "B:A", "A", "D", "C:A" });
    state.modes[3].isArchived = true;
    state.activeModeID = state.modes[2].id; // D
    ModesView &view = fixture.show(state);

    EXPECT_EQ(fixture.listed(), QStringLiteral("A B C D"));
    EXPECT_EQ(fixture.row("B")->shown().depth, 1);
    EXPECT_TRUE(fixture.row("C")->showsArchiveBadge());
    EXPECT_DOUBLE_EQ(fixture.row("C")->opacity(), 0.66);
    EXPECT_DOUBLE_EQ(fixture.row("A")->opacity(), 1.0);
    EXPECT_TRUE(fixture.row("D")->showsActiveDot());
    EXPECT_FALSE(fixture.row("A")->showsActiveDot());
    // Both children count, the archived C included, which gives two submodes.
    EXPECT_EQ(fixture.row("A")->subtitleLabel()->text(), QStringLiteral("1 вкладка · Сон · подрежимов: 2"));
    // The selection starts at the active mode.
    EXPECT_EQ(view.selected().name, QStringLiteral("D"));
    EXPECT_TRUE(fixture.row("D")->shown().isSelected);

    fixture.row("C")->click();
    EXPECT_EQ(view.overview()->nameLabel()->text(), QStringLiteral("C"));
    // The same action works both ways: for an archived mode its text offers to bring the mode
    // back.
    EXPECT_EQ(view.overview()->archiveAction()->text(), QStringLiteral("Вернуть из архива"));
    EXPECT_EQ(view.policyCards()[0]->value(), QStringLiteral("Стратегия: Сон"));
    EXPECT_EQ(view.policyCards()[1]->value(), QStringLiteral("Сон через 30 мин"));
    EXPECT_EQ(view.policyCards()[2]->value(), QStringLiteral("Заблокировано сайтов: 0"));
}

TEST(ModesView, TheOverviewShowsAtMostFourTabsOrTheEmptyState)
{
    Library fixture;
    // Seven tabs for each mode, three more than the overview has room for.
    PersistedState state = fixture.library({ "Many", "None" }, 7);
    state.modes[1].tabs.clear();
    ModesView &view = fixture.show(state);
    EXPECT_EQ(view.overview()->tabRows().size(), 4);
    // Titles are numbered from zero, so the fourth row holds Many3: the first four tabs are shown,
    // in their own order.
    EXPECT_EQ(view.overview()->tabRows()[3]->tab().title, QStringLiteral("Many3"));
    EXPECT_TRUE(view.overview()->emptyState()->isHidden());
    fixture.row("None")->click();
    EXPECT_TRUE(view.overview()->tabRows().isEmpty());
    EXPECT_FALSE(view.overview()->emptyState()->isHidden());
}

// The overview's key badge follows the desktop's answer: the mode's key while it is asked and
// where it lends the keys, nothing where it lends none.
TEST(ModesView, TheOverviewShowsTheModesKeyOnlyWhereTheKeysWork)
{
    Library fixture;
    QuorvelTest::SessionKeys keys;
    ModesView &view = fixture.show(fixture.library({ "A", "B" }), &keys);
    const QString key = view.selected().shortcut;
    ASSERT_FALSE(key.isEmpty());
    // The pointer is kept through both answers and a change of mode, so the overview has to show
    // and hide this one badge and not build another.
    QWidget *badge = view.overview()->shortcutBadge();
    // isVisibleTo asks only about the badge and its parents up to the overview, so the state of
    // the window does not affect the result.
    EXPECT_TRUE(badge->isVisibleTo(view.overview()));
    EXPECT_EQ(view.overview()->shortcutBadge()->text(), key);

    keys.answer(GlobalKeys::Availability::unavailable);
    EXPECT_FALSE(badge->isVisibleTo(view.overview()));
    view.select(fixture.ids.value(QStringLiteral("B")));
    EXPECT_FALSE(badge->isVisibleTo(view.overview())) << "another mode shows none either";

    keys.answer(GlobalKeys::Availability::available);
    EXPECT_TRUE(badge->isVisibleTo(view.overview()));
    // The mode changed while the badge was hidden, so it has to come back with the key of B.
    EXPECT_EQ(view.overview()->shortcutBadge()->text(), view.selected().shortcut);
}

// Whether a drop is accepted and whether it changes the order are separate results. Text that
// parses as an identifier is accepted even when nothing moves; text that does not parse is
// refused. Dropping C on A takes C out of A B C D and puts it before A, giving C A B D. Dropping B
// on C puts B where it already stands.
TEST(ModesView, DropsMoveTheDroppedModeBeforeTheRow)
{
    const struct {
        const char *name;
        QString dropped; // a mode's name, or literal text
        QString target;
        // What the drop itself reports, not whether the order changed.
        bool accepted;
        QString stored;
    } cases[] = {
        { "a mode on another", "C", "A", true, "C A B D" },
        { "text that is no identifier", "hello", "A", false, "A B C D" },
        { "an identifier of no mode", "unknown", "A", true, "A B C D" },
        { "a mode on its successor", "B", "C", true, "A B C D" },
        { "the last on the first", "D", "A", true, "D A B C" },
        { "a mode on itself", "B", "B", true, "A B C D" },
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(each.name);
        // A fresh library for each case, so that every move starts from A B C D and not from the
        // result of the case before.
        Library fixture;
        fixture.show(fixture.library({ "A", "B", "C", "D" }));
        QString text = each.dropped;
        // Only names of modes and the word "unknown" become identifiers; other text, such as
        // "hello", is dropped as it stands. A newly created UUID stands for an identifier that no
        // mode has.
        if (fixture.ids.contains(each.dropped))
            text = formatUuid(fixture.ids.value(each.dropped));
        else if (each.dropped == QStringLiteral("unknown"))
            text = formatUuid(QUuid::createUuid());
        EXPECT_EQ(dropText(fixture.row(each.target), text), each.accepted);
        EXPECT_EQ(fixture.storedOrder().join(QLatin1Char(' ')), each.stored);
        // None of these modes is nested, so the list has to show exactly the stored order.
        EXPECT_EQ(fixture.listed(), each.stored);
    }
}

TEST(ModesView, TheMenuFollowsStoredPositionsAndTheKeyboardUsesTheSameRule)
{
    Library fixture;
    // Tree order A, B(child of A), C; stored order B, A, C: B is listed second but stored first.
    PersistedState state = fixture.library({ "B:A", "A", "C" });
    state.activeModeID = state.modes[1].id;
    ModesView &view = fixture.show(state);
    // One card serves every selection, so this pointer and the actions taken from it stay good
    // while the loop below clicks from row to row.
    ModeOverviewCard *overview = view.overview();
    EXPECT_EQ(overview->moveUpAction()->shortcut(), QKeySequence(Qt::ALT | Qt::Key_Up));
    EXPECT_EQ(overview->moveDownAction()->shortcut(), QKeySequence(Qt::ALT | Qt::Key_Down));

    // Up and down depend on the stored place: B is stored first and cannot go up though it is
    // listed second, A is listed first and still can, and C is stored last and cannot go down.
    // Activating and deleting are off for the active mode A alone.
    const struct {
        const char *mode;
        bool up, down, activate, remove;
    } cases[] = {
        { "B", false, true, true, true },
        { "A", true, true, false, false }, // active, listed first
        { "C", true, false, true, true },
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(each.mode);
        fixture.row(each.mode)->click();
        EXPECT_EQ(overview->moveUpAction()->isEnabled(), each.up);
        EXPECT_EQ(overview->moveDownAction()->isEnabled(), each.down);
        EXPECT_EQ(overview->activateButton()->isEnabled(), each.activate);
        EXPECT_EQ(overview->deleteAction()->isEnabled(), each.remove);
        EXPECT_TRUE(overview->duplicateButton()->isEnabled());
        EXPECT_TRUE(overview->editButton()->isEnabled());
        EXPECT_TRUE(overview->archiveAction()->isEnabled());
        EXPECT_TRUE(overview->exportAction()->isEnabled());
    }

    // A widget reports keyboard focus only while its window is active, so the checks of hasFocus()
    // below need this wait.
    fixture.window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(fixture.window.get()));
    // The loop left C selected, while the focus goes to B. Alt with an arrow therefore has to move
    // the mode of the focused row, not the selected one.
    ModeListRow *b = fixture.row("B");
    b->setFocus();
    QTest::keyClick(b, Qt::Key_Up, Qt::AltModifier); // stored first: nothing
    EXPECT_EQ(fixture.storedOrder().join(QLatin1Char(' ')), QStringLiteral("B A C"));
    QTest::keyClick(b, Qt::Key_Down, Qt::AltModifier);
    // B changed places with A in the store: B A C became A B C. The list looks the same as before,
    // because B is still shown under its parent A.
    EXPECT_EQ(fixture.storedOrder().join(QLatin1Char(' ')), QStringLiteral("A B C"));
    EXPECT_TRUE(b->hasFocus());
    // Reordering has to keep the row widget; a rebuilt row would lose the focus and break a series
    // of key presses.
    EXPECT_EQ(fixture.row("B"), b);
    overview->moveDownAction()->trigger(); // the selected mode, C: last, but the store is asked anyway
    EXPECT_EQ(fixture.storedOrder().join(QLatin1Char(' ')), QStringLiteral("A B C"));

    // Up and Down walk the list; Space and Return select.
    QTest::keyClick(b, Qt::Key_Down);
    EXPECT_TRUE(fixture.row("C")->hasFocus());
    QTest::keyClick(fixture.row("C"), Qt::Key_Up);
    EXPECT_TRUE(b->hasFocus());
    QTest::keyClick(b, Qt::Key_Return);
    EXPECT_EQ(view.selected().name, QStringLiteral("B"));
    // The key is sent to row A directly, so the row that receives it is selected, wherever the
    // arrows last left the focus.
    QTest::keyClick(fixture.row("A"), Qt::Key_Space);
    EXPECT_EQ(view.selected().name, QStringLiteral("A"));
}

// The list is one Tab stop: Tab enters it at the selected row, or at the row focused last, Up and
// Down move within it, and the next Tab leaves it for "Создать режим" and "Сделать активным".
TEST(ModesView, TheListIsOneTabStop)
{
    Library fixture;
    PersistedState state = fixture.library({ "A", "B", "C", "D" });
    // A is active but B gets selected below, so entering the list at B shows that Tab follows the
    // selection and not the active mode or the first row.
    state.activeModeID = state.modes[0].id;
    ModesView &view = fixture.show(state);
    fixture.window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(fixture.window.get()));
    fixture.row("B")->click();
    // Sends the key to whatever holds the focus and returns the widget that holds it afterwards.
    // Each expectation starts where the one before ended, so their order matters.
    const auto press = [](Qt::Key key) {
        QTest::keyClick(QApplication::focusWidget(), key);
        return QApplication::focusWidget();
    };
    view.importButton()->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(press(Qt::Key_Tab), fixture.row("B"));
    EXPECT_EQ(press(Qt::Key_Tab), view.createButton());
    // Reachable only because the selected B is not the active mode: for the active one this button
    // is disabled, and Tab passes over disabled widgets.
    EXPECT_EQ(press(Qt::Key_Tab), view.overview()->activateButton());
    EXPECT_EQ(press(Qt::Key_Backtab), view.createButton());
    EXPECT_EQ(press(Qt::Key_Backtab), fixture.row("B"));

    // The arrow moves the focus alone. B stays selected, which is why the list is entered at B
    // again once C is gone.
    EXPECT_EQ(press(Qt::Key_Down), fixture.row("C"));
    EXPECT_EQ(press(Qt::Key_Tab), view.createButton());
    EXPECT_EQ(press(Qt::Key_Backtab), fixture.row("C")) << "back at the row focused last";
    EXPECT_EQ(press(Qt::Key_Backtab), view.importButton());
    // A row the store takes away hands the stop back to the selection.
    fixture.store->modeEdits().remove(fixture.stored("C"));
    view.importButton()->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(press(Qt::Key_Tab), fixture.row("B"));
}

TEST(ModesView, ArchivingASubtreeThatHoldsTheActiveModeIsRefused)
{
    Library fixture;
    PersistedState state = fixture.library({ "Parent", "Child:Parent", "Other" });
    // The active mode is the child. Archiving Parent would take Child along, so the refusal has to
    // look through the whole subtree and not just at the clicked mode.
    state.activeModeID = state.modes[1].id;
    ModesView &view = fixture.show(state);
    fixture.row("Parent")->click();
    view.overview()->archiveAction()->trigger();
    // The action stays enabled in this case; the refusal reaches the user as a toast.
    EXPECT_EQ(fixture.store->toast(), QStringLiteral("Перед архивацией переключитесь на другой режим"));
    EXPECT_FALSE(fixture.stored("Parent").isArchived);

    // Outside the subtree of the active mode, so the same action goes through.
    fixture.row("Other")->click();
    view.overview()->archiveAction()->trigger();
    EXPECT_TRUE(fixture.stored("Other").isArchived);
    EXPECT_TRUE(fixture.row("Other")->showsArchiveBadge());
}

// Four ways to answer the question, each on a fresh library, since one of them removes the mode.
// Pressing Return must not delete, so the default button is the one that cancels.
TEST(ModesView, DeletingAsksFirstAndOnlyAClickDeletes)
{
    enum class Answer { remove, cancel, escape, returnKey };
    for (const Answer answer : { Answer::remove, Answer::cancel, Answer::escape, Answer::returnKey }) {
        SCOPED_TRACE(int(answer));
        Library fixture;
        // The ampersand is deliberate: Qt reads it as a shortcut mark in button texts and as the
        // start of an entity in rich text, while the question and the toast must show the name
        // exactly.
        ModesView &view = fixture.show(fixture.library({ "Work", "Reading & notes", "Other" }));
        fixture.row("Reading & notes")->click();
        view.overview()->deleteAction()->trigger();
        // The action returns while the question is still open, so the box is fetched from the view
        // and answered from here.
        QMessageBox *box = view.deleteConfirmation();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->windowModality(), Qt::WindowModal);
        EXPECT_EQ(box->text(), QStringLiteral("Удалить режим «Reading & notes»?"));
        EXPECT_EQ(box->textFormat(), Qt::PlainText);
        EXPECT_EQ(box->informativeText(),
            QStringLiteral(
                "Вкладки режима исчезнут из библиотеки Quorvel. Действие можно отменить через палитру команд."));
        EXPECT_EQ(box->defaultButton()->text(), QStringLiteral("Отмена"));
        EXPECT_EQ(box->escapeButton()->text(), QStringLiteral("Отмена"));

        switch (answer) {
        case Answer::remove:
            // The deleting button is neither the default nor the escape button, so it is found by
            // its text.
            for (QAbstractButton *button : box->buttons()) {
                if (button->text() == QStringLiteral("Удалить режим"))
                    button->click();
            }
            break;
        case Answer::cancel:
            box->escapeButton()->click();
            break;
        case Answer::escape:
            QTest::keyClick(box, Qt::Key_Escape);
            break;
        case Answer::returnKey:
            QTest::keyClick(box, Qt::Key_Return);
            break;
        }
        const bool deleted = answer == Answer::remove;
        EXPECT_EQ(fixture.storedOrder().contains(QStringLiteral("Reading & notes")), !deleted);
        // After the deletion the selection goes to Work, not to Other, which followed the deleted
        // mode; after the other three answers it has not moved.
        EXPECT_EQ(view.selected().name, deleted ? QStringLiteral("Work") : QStringLiteral("Reading & notes"));
        if (deleted) {
            EXPECT_EQ(fixture.store->toast(), QStringLiteral("Режим «Reading & notes» удалён"));
        }
        // The view may let go of the box only once the event loop runs, so this waits instead of
        // checking at once.
        EXPECT_TRUE(QTest::qWaitFor([&] { return view.deleteConfirmation() == nullptr; }));
    }
}

TEST(ModesView, TheSelectionComesBackWithUndo)
{
    Library fixture;
    ModesView &view = fixture.show(fixture.library({ "Work", "Reading" }));
    fixture.row("Reading")->click();
    // Removes the mode through the store, past the view and its question, so the view has to
    // notice the change by itself.
    fixture.store->modeEdits().remove(fixture.stored("Reading")); // from the palette, say
    EXPECT_EQ(view.selected().name, QStringLiteral("Work"));
    EXPECT_TRUE(fixture.row("Work")->shown().isSelected);
    fixture.store->undo();
    // No click came in between: the view has to remember the lost selection and return to it when
    // the mode reappears.
    EXPECT_EQ(view.selected().name, QStringLiteral("Reading"));
}

TEST(ModesView, TemplatesGoThroughTheFilePanels)
{
    Library fixture;
    // A slash cannot stand in a file name, so the panel has to suggest "A-B" while the toast keeps
    // the real name "A/B".
    ModesView &view = fixture.show(fixture.library({ "A/B", "Other" }));
    const QString file = QuorvelTest::homeDirectory() + QStringLiteral("/A-B.quorvelmode");
    // The panel's answer is set before the action that opens it; each later panel gets its own.
    fixture.panels.answers = { file };
    view.overview()->exportAction()->trigger();
    EXPECT_EQ(fixture.panels.shownPanels.back().suggestedName, QStringLiteral("A-B.quorvelmode"));
    EXPECT_EQ(fixture.store->toast(), QStringLiteral("Шаблон «A/B» сохранён"));

    fixture.panels.answers = { file };
    view.importButton()->click();
    // The file is read on a worker; the mode comes in once it is.
    ASSERT_TRUE(QTest::qWaitFor([&] { return fixture.storedOrder().size() == 3; }));
    // The imported mode goes to the end, with a suffix that keeps it apart from its source. The
    // names are joined by a bar because the new one contains spaces.
    EXPECT_EQ(fixture.storedOrder().join(QLatin1Char('|')), QStringLiteral("A/B|Other|A/B — импорт"));
    EXPECT_EQ(fixture.listed(), QStringLiteral("A/B Other A/B — импорт"));
    EXPECT_EQ(view.selected().name, QStringLiteral("A/B")); // the selection stays

    // An answer without a file stands for a cancelled panel, which must add nothing.
    fixture.panels.answers = { std::nullopt };
    view.importButton()->click();
    EXPECT_EQ(fixture.storedOrder().size(), 3);

    view.createButton()->click();
    EXPECT_EQ(fixture.storedOrder().back(), QStringLiteral("Новый режим"));
    // Both buttons say with a symbol what they do; "create" fills its card's width from the leading edge.
    EXPECT_EQ(view.importButton()->symbol(), QStringLiteral("square.and.arrow.down"));
    EXPECT_EQ(view.createButton()->symbol(), QStringLiteral("plus"));
    EXPECT_EQ(view.createButton()->alignment(), Qt::AlignLeft);
}

TEST(ModesView, TheEditorOpensFromTheOverviewOverTheWindow)
{
    Library fixture;
    ModesView &view = fixture.show(fixture.library({ "Work", "Reading" }));
    fixture.row("Reading")->click();
    view.overview()->editButton()->click();
    ModeEditorView *editor = view.editor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->windowModality(), Qt::WindowModal);
    // The parent is the window and not the view, so the modal editor covers the whole window.
    EXPECT_EQ(editor->parentWidget(), fixture.window.get());
    EXPECT_GE(editor->minimumWidth(), 760);
    EXPECT_GE(editor->minimumHeight(), 680);
    EXPECT_EQ(editor->nameField()->text(), QStringLiteral("Reading"));
    editor->nameField()->setText(QStringLiteral("Чтение"));
    // setText() does not emit textEdited, which Qt keeps for changes made by the user, so the
    // signal is sent by hand to imitate typing.
    emit editor->nameField()->textEdited(QStringLiteral("Чтение"));
    editor->saveButton()->click();
    // Still found under "Reading", since the fixture's ids keep the names from the start.
    EXPECT_EQ(fixture.row("Reading")->nameLabel()->text(), QStringLiteral("Чтение"));
    EXPECT_EQ(view.overview()->nameLabel()->text(), QStringLiteral("Чтение"));
}

} // namespace

// Choosing another mode brings its overview on a spring of response 0.38 s and damping 0.86: as
// it starts the overview still shows the mode left, half-way both, at its end the chosen one; at
// 0.2 s the spring is still moving. Under reduced motion it only fades, over 0.2 s.
TEST(ModesView, ASelectionBringsTheOverviewOnItsSpring)
{
    using namespace std::chrono_literals;
    for (const bool reduced : { false, true }) {
        SCOPED_TRACE(reduced ? "reduced motion" : "full motion");
        Library fixture;
        // The second argument is the reduced motion setting; it is in place before the view is
        // built.
        fixture.system.set(false, reduced);
        ModesView &view = fixture.show(fixture.library({ "Work", "Reading" }, 3));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(fixture.window.get()));
        HeldClock clock;
        // A static switch that outlives this test, so it is turned off again at the end of each
        // pass.
        Transition::setEnabled(true);
        // Measured once, before the click, so that all pictures cover the same rectangle of the
        // viewport.
        const QRect overview(view.overview()->mapTo(view.viewport(), QPoint()), view.overview()->size());
        // Grabs the viewport and not the card: the card holds the new mode at once, and the change
        // from one mode to the other is looked for in what the viewport paints there.
        const auto seen = [&] { return view.viewport()->grab(overview).toImage(); };
        // Has to be taken before the click, as the picture of the mode being left.
        const QImage left = seen();

        fixture.row("Reading")->click();
        EXPECT_EQ(view.overview()->nameLabel()->text(), QStringLiteral("Reading")) << "the real card at once";
        expectSpringOrFade(left, framesOf(clock, seen), reduced);
        Transition::setEnabled(false);
    }
}
