/*
 * Drives the automations screen as a user would, with clicks and keys, over a store bootstrapped
 * from a state file in the test's own home. A change goes from a widget to the store, and the
 * screen then redraws from what the store publishes, so the cases look at both ends and some at
 * the saved file too. Much of the care here is about lifetime: editors, rows and menus may be
 * waiting for deletion or be redrawn while in use, so the cases flush deletions explicitly and
 * watch such objects through QPointer.
 */
#include "ShellFixture.h"
#include "platform/IdleTime.h"

#include "core/runtime/AutomationEngine.h"
#include "ui/design/Pills.h"
#include "ui/design/QuorvelButton.h"
#include "ui/design/QuorvelSwitch.h"
#include "ui/design/SurfaceCard.h"
#include "ui/design/TokenLabel.h"
#include "ui/screens/automations/AutomationRow.h"
#include "ui/screens/automations/AutomationsView.h"
#include "ui/screens/automations/RuleMenuButton.h"
#include "ui/screens/automations/StepSpinBox.h"
#include "ui/screens/common/SymbolTile.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

using namespace QuorvelTest;

namespace {

// Carries out pending deleteLater calls. processEvents alone leaves them waiting when no outer
// event loop is running, as in a test body, so they are sent by hand first. The second call
// handles what the deletions posted.
void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// Makes a rule as if read from the file. Its detail is a fixed text that does not follow from the
// trigger, and the trigger's own values, such as hour or idle minutes, stay at their defaults.
AutomationRule storedRule(const QString &title, AutomationTrigger trigger, bool enabled, bool asks = false)
{
    AutomationRule rule;
    rule.id = QUuid::createUuid();
    rule.title = title;
    rule.detail = QStringLiteral("Как записано");
    rule.trigger = trigger;
    rule.enabled = enabled;
    rule.requiresApproval = asks;
    return rule;
}

// A running screen with the store beneath it. The order of the members matters: library reads the
// fixture's clock, and destruction runs backwards, so the view goes before the store it refers to,
// and the store before the fixture.
struct AutomationsScreen {
    ShellFixture fixture;
    PersistedState library = twoModeLibrary(fixture.harness.clock.now());
    std::unique_ptr<AppStore> store;
    std::unique_ptr<AutomationsView> view;
    // Set before start, which passes it to the view. The object it points to must outlive the
    // screen; null is allowed.
    const IdleTime *idleTime = nullptr;

    // Cases change library first and call this afterwards: the file is written here and the store
    // reads it back, so later edits to library do not reach the store by themselves.
    void start()
    {
        writeSealedState(library);
        store = fixture.harness.bootstrapped();
        view = std::make_unique<AutomationsView>(store->libraryState(), store->automations(), idleTime);
        fixture.theme.attach(view.get());
        view->resize(1000, 800);
        view->show();
        QCoreApplication::processEvents();
    }

    // Gives null for an index past the last row. Look the row up again after a change that may
    // have rebuilt the list.
    AutomationRow *row(int index) const { return view->rows().value(index); }

    // Goes through the real button, so it also tests that the click opens an editor. Once the
    // editor is closed, the pointer lasts only until the next flushDeletes.
    AutomationEditorView *openEditor()
    {
        QTest::mouseClick(view->newRuleButton(), Qt::LeftButton);
        return view->editor();
    }
};

TEST(AutomationsView, ARuleMadeInTheEditorIsListedSwitchedAndDeletedThroughTheStore)
{
    AutomationsScreen screen;
    screen.start();
    EXPECT_EQ(screen.view->activePill()->title(), QStringLiteral("Активно: 0 правил"));
    EXPECT_EQ(screen.view->listCard()->contentLayout()->count(), 0);
    // Building the screen wrote nothing and left nothing to undo.
    const QByteArray saved = readFile(stateFilePath());
    // An undo with nothing behind it only shows a toast. Had building the screen recorded a step,
    // this would have reverted it.
    screen.store->undo();
    EXPECT_EQ(screen.store->toast(), QStringLiteral("Нечего отменять"));
    EXPECT_EQ(readFile(stateFilePath()), saved);

    AutomationEditorView *editor = screen.openEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->windowModality(), Qt::WindowModal);
    EXPECT_EQ(editor->width(), 500);
    QComboBox *trigger = editor->triggerPicker();
    ASSERT_EQ(trigger->count(), 3);
    EXPECT_EQ(trigger->itemText(0), QStringLiteral("Домен"));
    trigger->setFocus();
    // One step down from the first item, "Домен", lands on "Время", and the fields below change
    // with it.
    QTest::keyClick(trigger, Qt::Key_Down);
    EXPECT_EQ(trigger->currentText(), QStringLiteral("Время"));
    EXPECT_FALSE(editor->domainField()->isVisible());
    EXPECT_TRUE(editor->hourStepper()->isVisible());

    StepSpinBox *hour = editor->hourStepper();
    StepSpinBox *minute = editor->minuteStepper();
    EXPECT_EQ(hour->text(), QStringLiteral("Час: 19"));
    hour->setFocus();
    // Ten steps of one hour: 19 becomes 9.
    for (int step = 0; step < 10; ++step)
        QTest::keyClick(hour, Qt::Key_Down);
    minute->setFocus();
    // One step is five minutes, so 0 becomes 5.
    QTest::keyClick(minute, Qt::Key_Up);
    EXPECT_EQ(minute->text(), QStringLiteral("Минуты: 5"));
    // Typing cannot put a value between the steps, nor can stepping past the end.
    QTest::keyClicks(minute, QStringLiteral("7"));
    EXPECT_EQ(minute->value(), 5);
    // 55 is the last step: going up neither wraps to 0 nor reaches 60.
    minute->setValue(55);
    QTest::keyClick(minute, Qt::Key_Up);
    EXPECT_EQ(minute->value(), 55);
    // Back to the value the detail "В 09:05 по будням" needs.
    minute->setValue(5);
    editor->approvalToggle()->setFocus();
    QTest::keyClick(editor->approvalToggle(), Qt::Key_Space);
    EXPECT_FALSE(editor->approvalToggle()->isChecked());
    // Return inside a stepper submits the editor; no button is clicked. The flush lets the closed
    // editor go before the view is asked for it.
    QTest::keyClick(minute, Qt::Key_Return);
    flushDeletes();

    EXPECT_EQ(screen.view->editor(), nullptr);
    ASSERT_EQ(screen.view->rows().size(), 1);
    AutomationRow *row = screen.row(0);
    EXPECT_EQ(row->titleLabel()->text(), QStringLiteral("Новое правило"));
    EXPECT_EQ(row->detailLabel()->text(), QStringLiteral("В 09:05 по будням"));
    EXPECT_EQ(row->tile()->symbol(), QStringLiteral("clock"));
    EXPECT_TRUE(row->approvalPill()->isHidden());
    EXPECT_TRUE(row->enabledSwitch()->isChecked());
    EXPECT_EQ(screen.view->activePill()->title(), QStringLiteral("Активно: 1 правило"));
    EXPECT_FALSE(row->hasDivider());

    // The same row pointer is used through the switch and its undo, so the row has to be updated
    // in place and not replaced.
    QTest::mouseClick(row->enabledSwitch(), Qt::LeftButton);
    EXPECT_FALSE(screen.store->state().automations.front().enabled);
    EXPECT_FALSE(row->enabledSwitch()->isChecked());
    EXPECT_EQ(screen.view->activePill()->title(), QStringLiteral("Активно: 0 правил"));
    screen.store->undo();
    EXPECT_TRUE(row->enabledSwitch()->isChecked());
    EXPECT_EQ(screen.view->activePill()->title(), QStringLiteral("Активно: 1 правило"));

    QAction *remove = row->menu()->actions().front();
    EXPECT_EQ(remove->text(), QStringLiteral("Удалить"));
    remove->trigger();
    flushDeletes();
    EXPECT_TRUE(screen.store->state().automations.isEmpty());
    EXPECT_TRUE(screen.view->rows().isEmpty());
    // Read back from disk: the deletion was saved, not just made in memory.
    EXPECT_TRUE(readStateFile().automations.isEmpty());
    // Undo brings the rule back with its text. The old row pointer is not used here, since that
    // row went with the rule.
    screen.store->undo();
    ASSERT_EQ(screen.view->rows().size(), 1);
    EXPECT_EQ(screen.row(0)->detailLabel()->text(), QStringLiteral("В 09:05 по будням"));
}

// The store publishes while the target list is open (the automation pass does every 15 seconds):
// the list follows the library item by item, so its highlight and the choice stay on their modes.
TEST(AutomationsView, TheTargetListKeepsItsHighlightAndChoiceAcrossAPublication)
{
    AutomationsScreen screen;
    screen.start();
    AutomationEditorView *editor = screen.openEditor();
    ASSERT_NE(editor, nullptr);
    QComboBox *target = editor->targetPicker();
    target->setCurrentIndex(target->findText(QStringLiteral("Чтение")));
    target->showPopup();
    QAbstractItemView *list = target->view();
    // The highlight is put on another mode than the choice, so the case can tell whether each of
    // them is kept separately.
    list->setCurrentIndex(target->model()->index(target->findText(QStringLiteral("Работа")), 0));

    // A new mode comes first and the chosen one is renamed.
    screen.store->changeState([](PersistedState &state) {
        // Copies "Чтение", second of the two modes. After the prepend "Работа" is at 1 and
        // "Чтение" at 2, hence the index in the rename below.
        WorkMode added = state.modes[1];
        added.id = QUuid::createUuid();
        added.name = QStringLiteral("Новый");
        state.modes.prepend(added);
        state.modes[2].name = QStringLiteral("Чтение и заметки");
    });
    QStringList items;
    for (int at = 0; at < target->count(); ++at)
        items.append(target->itemText(at));
    EXPECT_EQ(items,
        (QStringList { QStringLiteral("Не выбран"), QStringLiteral("Новый"), QStringLiteral("Работа"),
            QStringLiteral("Чтение и заметки") }));
    // "Работа" moved from item 1 to item 2 and the choice from 2 to 3. Keeping bare positions
    // would leave the highlight on "Новый" and the choice on "Работа".
    EXPECT_EQ(list->currentIndex().data().toString(), QStringLiteral("Работа"));
    EXPECT_EQ(target->currentText(), QStringLiteral("Чтение и заметки"));

    // An archived mode leaves the list; the choice falls back to none when it was that mode.
    screen.store->changeState([](PersistedState &state) { state.modes[2].isArchived = true; });
    // Four items less the archived one: "Не выбран" and two modes remain.
    EXPECT_EQ(target->count(), 3);
    EXPECT_EQ(target->currentText(), QStringLiteral("Не выбран"));
    target->hidePopup();
}

TEST(AutomationsView, StoredRulesShowTheirTriggerApprovalAndTextsAsStored)
{
    AutomationsScreen screen;
    const QList<AutomationTrigger> triggers = allCases<AutomationTrigger>();
    // One rule for each trigger. Only the idle rule is switched off and only the meeting rule asks
    // first, so a row that shows another rule's values stands out.
    for (const AutomationTrigger trigger : triggers)
        screen.library.automations.append(storedRule(
            enumText(trigger), trigger, trigger != AutomationTrigger::idle, trigger == AutomationTrigger::meeting));
    // Markup in a name has to appear letter by letter, in the label and in the switch's accessible
    // name alike.
    screen.library.automations.front().title = QStringLiteral("<img src=x>");
    // A third mode, archived, that the editor's target list must leave out.
    screen.library.modes.append(screen.library.modes.back());
    screen.library.modes.back().id = QUuid::createUuid();
    screen.library.modes.back().name = QStringLiteral("Архивный");
    screen.library.modes.back().isArchived = true;
    screen.start();

    // Six rules, of which the idle one is off.
    EXPECT_EQ(screen.view->activePill()->title(), QStringLiteral("Активно: 5 правил"));
    ASSERT_EQ(screen.view->rows().size(), 6);
    for (int index = 0; index < 6; ++index) {
        SCOPED_TRACE(index);
        AutomationRow *row = screen.row(index);
        EXPECT_EQ(row->tile()->symbol(), symbol(triggers[index]));
        EXPECT_EQ(row->approvalPill()->isHidden(), triggers[index] != AutomationTrigger::meeting);
        EXPECT_EQ(row->enabledSwitch()->isChecked(), triggers[index] != AutomationTrigger::idle);
        // Dividers stand between rows, so the last of the six, index 5, has none.
        EXPECT_EQ(row->hasDivider(), index < 5);
    }
    EXPECT_EQ(screen.row(0)->titleLabel()->textFormat(), Qt::PlainText);
    EXPECT_EQ(screen.row(0)->titleLabel()->text(), QStringLiteral("<img src=x>"));
    EXPECT_EQ(screen.row(0)->enabledSwitch()->accessibleName(), QStringLiteral("<img src=x>"));
    EXPECT_EQ(screen.row(2)->approvalPill()->title(), QStringLiteral("Сначала спрашивает"));

    AutomationEditorView *editor = screen.openEditor();
    ASSERT_NE(editor, nullptr);
    QStringList offered;
    for (int index = 0; index < editor->targetPicker()->count(); ++index)
        offered.append(editor->targetPicker()->itemText(index));
    EXPECT_EQ(
        offered, QStringList({ QStringLiteral("Не выбран"), QStringLiteral("Работа"), QStringLiteral("Чтение") }));
}

TEST(AutomationsView, EscapeAndCancelCloseTheEditorWithoutAChange)
{
    AutomationsScreen screen;
    screen.start();
    const QByteArray saved = readFile(stateFilePath());
    for (const bool escape : { true, false }) {
        SCOPED_TRACE(escape ? "Escape" : "Отмена");
        AutomationEditorView *editor = screen.openEditor();
        ASSERT_NE(editor, nullptr);
        // A new editor starts from the defaults.
        EXPECT_TRUE(editor->titleField()->text().isEmpty());
        EXPECT_EQ(editor->triggerPicker()->currentText(), QStringLiteral("Домен"));
        EXPECT_TRUE(editor->approvalToggle()->isChecked());
        // Something has to be typed for the close to discard. The second pass also finds the title
        // empty again, so the first draft was not carried over.
        QTest::keyClicks(editor->titleField(), QStringLiteral("Draft"));
        if (escape)
            QTest::keyClick(editor->titleField(), Qt::Key_Escape);
        else
            QTest::mouseClick(editor->cancelButton(), Qt::LeftButton);
        flushDeletes();
        EXPECT_EQ(screen.view->editor(), nullptr);
        EXPECT_TRUE(screen.store->state().automations.isEmpty());
        EXPECT_EQ(readFile(stateFilePath()), saved);
    }
}

// A click on "Новое правило" right after the last editor closed, before that editor is gone,
// opens a fresh one: the click is not lost.
TEST(AutomationsView, ANewRuleOpensAgainWhileTheLastEditorIsStillGoing)
{
    AutomationsScreen screen;
    screen.start();
    // Becomes null when the editor is deleted, which lets the case tell a closed editor from one
    // that is gone.
    QPointer<AutomationEditorView> first = screen.openEditor();
    ASSERT_NE(first, nullptr);
    QTest::keyClicks(first->titleField(), QStringLiteral("Draft"));
    // No flush follows on purpose: the closed editor has to be still alive at the next click.
    QTest::mouseClick(first->cancelButton(), Qt::LeftButton);
    ASSERT_NE(first, nullptr) << "the closed editor awaits its deletion";

    AutomationEditorView *second = screen.openEditor();
    ASSERT_NE(second, nullptr);
    ASSERT_NE(second, first) << "the click went to the closed editor";
    EXPECT_TRUE(second->isVisible());
    EXPECT_TRUE(second->titleField()->text().isEmpty());
    flushDeletes();
    // Deleting the first editor must not clear the view's hold on the second one.
    EXPECT_EQ(first, nullptr);
    EXPECT_EQ(screen.view->editor(), second);
    EXPECT_TRUE(second->isVisible());
    second->reject();
    flushDeletes();
    EXPECT_EQ(screen.view->editor(), nullptr);
}

TEST(AutomationsView, AFlippedSwitchShowsTheStoredValueAgain)
{
    AutomationsScreen screen;
    screen.library.automations.append(storedRule(QStringLiteral("Правило"), AutomationTrigger::domain, true));
    screen.start();
    AutomationRow *row = screen.row(0);
    {
        // The rule leaves the library without the screen hearing of it.
        const QSignalBlocker unheard(screen.store.get());
        screen.store->changeState([](PersistedState &state) { state.automations.clear(); });
    }
    // The click flips the switch, but the store has no rule to change. The switch must return to
    // on, the last value the row was given, instead of showing a change that never happened.
    QTest::mouseClick(row->enabledSwitch(), Qt::LeftButton);
    EXPECT_TRUE(row->enabledSwitch()->isChecked());
    // Space flips it as a click does.
    screen.store->changeState([&](PersistedState &state) { state.automations = screen.library.automations; });
    // Looked up again, because the publication above may have rebuilt the rows.
    row = screen.row(0);
    row->enabledSwitch()->setFocus();
    QTest::keyClick(row->enabledSwitch(), Qt::Key_Space);
    EXPECT_FALSE(screen.store->state().automations.front().enabled);
    EXPECT_FALSE(row->enabledSwitch()->isChecked());
}

TEST(AutomationsView, DeletingFromAMenuThatStayedOpenAcrossAPublicationActs)
{
    AutomationsScreen screen;
    screen.library.automations.append(storedRule(QStringLiteral("Первое"), AutomationTrigger::domain, true));
    screen.library.automations.append(storedRule(QStringLiteral("Второе"), AutomationTrigger::time, true));
    screen.start();
    AutomationRow *first = screen.row(0);
    // Copied now: the row may be gone by the time the id is compared.
    const QUuid firstID = first->rule().id;

    bool chose = false;
    QPointer<QMenu> menu;
    // Queued before the key press, because the open menu keeps control in its own event loop until
    // a choice is made. The timer then fires inside that loop, where the menu is the active popup.
    QTimer::singleShot(0, [&] {
        menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        ASSERT_FALSE(menu.isNull());
        // Publishes a new list of rules while the menu of the first row is open.
        screen.store->automations().add(storedRule(QStringLiteral("Третье"), AutomationTrigger::idle, true));
        // Leaves the screen time to redraw before the choice. The menu must survive that, or the
        // user's choice would be lost.
        QTimer::singleShot(20, [&] {
            ASSERT_FALSE(menu.isNull());
            menu->setActiveAction(menu->actions().front());
            QTest::keyClick(menu, Qt::Key_Return);
            chose = true;
        });
    });
    first->menuButton()->setFocus();
    QTest::keyClick(first->menuButton(), Qt::Key_Return);
    flushDeletes();
    // A failed ASSERT inside a lambda leaves only that lambda, so this flag shows that the choice
    // was really made.
    ASSERT_TRUE(chose);
    const QList<AutomationRule> &rules = screen.store->state().automations;
    // Two stored, one added and one deleted leaves two, and the one deleted must be the rule whose
    // menu was opened.
    ASSERT_EQ(rules.size(), 2);
    EXPECT_NE(rules.front().id, firstID);
    EXPECT_EQ(screen.view->rows().size(), 2);
}

// Idle rules wait for the desktop's idle time: where the session tells none, the idle trigger's
// field says that its rules cannot run here; where it does, nothing is said.
TEST(AutomationsView, TheIdleTriggerSaysWhenTheSessionTellsNoIdleTime)
{
    for (const bool hasSource : { true, false }) {
        SCOPED_TRACE(hasSource);
        // Declared before the screen, so that it is destroyed after the view holding its pointer.
        ManualIdleTime idle;
        idle.setHasSource(hasSource);
        AutomationsScreen screen;
        screen.idleTime = &idle;
        screen.start();
        AutomationEditorView *editor = screen.openEditor();
        ASSERT_TRUE(editor);
        // With a source the note is not merely hidden but absent, so the accessor returns null and
        // the pass ends here.
        EXPECT_EQ(editor->idleUnavailableNote() != nullptr, !hasSource);
        if (!editor->idleUnavailableNote())
            continue;
        EXPECT_FALSE(editor->idleUnavailableNote()->isVisibleTo(editor)) << "only under the idle trigger";
        // Index 2 is the idle trigger, third of the picker's three.
        editor->triggerPicker()->setCurrentIndex(2);
        QCoreApplication::processEvents();
        EXPECT_TRUE(editor->idleUnavailableNote()->isVisibleTo(editor));
        editor->close();
    }
}

} // namespace
