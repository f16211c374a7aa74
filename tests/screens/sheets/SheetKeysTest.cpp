// Return and Escape in every sheet: Return presses the button that has the focus (so Return on
// "Отмена" cancels and never confirms), runs the sheet's default action from anywhere else, and
// Escape cancels.

#include "FeatureScreens.h"

#include "ui/design/QuorvelButton.h"
#include "ui/design/QuorvelSwitch.h"
#include "ui/screens/automations/AutomationEditorView.h"
#include "ui/screens/focus/AddDomainSheet.h"
#include "ui/screens/history/SnapshotRestoreView.h"
#include "ui/screens/inbox/InboxDateSheet.h"
#include "ui/screens/modes/ModeEditorView.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using namespace Quorvel;
using namespace QuorvelTest;

namespace {

// A sheet as a key test sees it: the dialog, its cancel and confirm buttons, a control that is not
// a button, and a switch or check box where it has one.
struct Sheet {
    // The pointers are null where a sheet has no such control. toggle is set only for the rule
    // editor and the mode editor.
    QDialog *dialog = nullptr;
    QAbstractButton *cancel = nullptr;
    QAbstractButton *confirm = nullptr;
    QWidget *field = nullptr;
    QAbstractButton *toggle = nullptr;
};

// One library serves all the sheets: its tab sits in the first mode and in the inbox, and a
// snapshot of that mode holds another tab. The time is fixed, so the sheet that takes a date does
// not depend on the day of the run.
struct Sheets : ScreenFixture {
    QDateTime now = QDateTime(QDate(2025, 3, 14), QTime(10, 0), Qt::UTC);
    BrowserTab tab = screenTab(QStringLiteral("Отчёт"), QStringLiteral("https://example.com/report"), now);
    Snapshot snapshot;

    Sheets()
    {
        PersistedState library = EmptyStateFactory::make();
        library.modes.front().tabs = { tab };
        // The snapshot must be complete before it is copied into the library, because the restore
        // sheet is opened with the member and both have to carry the same ids.
        snapshot.id = QUuid::createUuid();
        snapshot.modeID = library.modes.front().id;
        snapshot.createdAt = now;
        snapshot.tabs = { screenTab(QStringLiteral("Снимок"), QStringLiteral("https://example.org/"), now) };
        library.snapshots = { snapshot };
        library.inbox = { tab };
        start(library);
    }
};

// Each entry creates its sheet on the heap without a parent, so the test that opens it has to
// delete it.
const struct {
    const char *name;
    std::function<Sheet(Sheets &)> open;
} sheets[] = {
    { "restore",
        [](Sheets &fixture) {
            QSet<QUuid> all;
            for (const BrowserTab &each : fixture.snapshot.tabs)
                all.insert(each.id);
            auto *sheet = new SnapshotRestoreView(fixture.store->switcher(), fixture.snapshot, all, nullptr);
            return Sheet { sheet, sheet->cancelButton(), sheet->confirmButton(), sheet->tabList() };
        } },
    { "rule editor",
        [](Sheets &fixture) {
            auto *sheet
                = new AutomationEditorView(fixture.store->libraryState(), fixture.store->automations(), nullptr);
            return Sheet { sheet, sheet->cancelButton(), sheet->createButton(), sheet->titleField(),
                sheet->approvalToggle() };
        } },
    { "date",
        [](Sheets &fixture) {
            auto *sheet = new InboxDateSheet(fixture.tab, fixture.now.addDays(1), fixture.now, nullptr);
            // This sheet deletes itself once closed, so after a key press the raw pointers in
            // Sheet may no longer be valid.
            sheet->setAttribute(Qt::WA_DeleteOnClose);
            return Sheet { sheet, sheet->cancelButton(), sheet->postponeButton(), sheet->dateEdit() };
        } },
    { "focus domain",
        [](Sheets &) {
            auto *sheet = new AddDomainSheet(QStringLiteral("example.com"), nullptr);
            return Sheet { sheet, sheet->cancelButton(), sheet->addButton(), sheet->field() };
        } },
    { "mode editor",
        [](Sheets &fixture) {
            auto *sheet = new ModeEditorView(*fixture.store, fixture.store->activeMode());
            sheet->setAttribute(Qt::WA_DeleteOnClose);
            return Sheet { sheet, sheet->cancelButton(), sheet->saveButton(), sheet->nameField(),
                sheet->autoplaySwitch() };
        } },
};

// Runs each of the eight cases on each of the five sheets. Three sheets have no toggle and skip
// that case, which leaves 37 of 40 combinations checked.
TEST(SheetKeys, ReturnPressesTheFocusedButtonOrTheDefaultAndEscapeCancels)
{
    enum class Focus { cancel, confirm, field, toggle };
    const struct {
        const char *what;
        Focus focus;
        Qt::Key key;
        QDialog::DialogCode outcome;
    } cases[] = {
        { "Return on Отмена", Focus::cancel, Qt::Key_Return, QDialog::Rejected },
        { "keypad Enter on Отмена", Focus::cancel, Qt::Key_Enter, QDialog::Rejected },
        { "Return on the confirming button", Focus::confirm, Qt::Key_Return, QDialog::Accepted },
        { "Return in a field", Focus::field, Qt::Key_Return, QDialog::Accepted },
        { "Return on a switch or check box", Focus::toggle, Qt::Key_Return, QDialog::Accepted },
        { "Escape in a field", Focus::field, Qt::Key_Escape, QDialog::Rejected },
        { "Escape on Отмена", Focus::cancel, Qt::Key_Escape, QDialog::Rejected },
        { "Escape on the confirming button", Focus::confirm, Qt::Key_Escape, QDialog::Rejected },
    };
    for (const auto &sheet : sheets) {
        for (const auto &each : cases) {
            SCOPED_TRACE(std::string(sheet.name) + ": " + each.what);
            // A new store for each combination, so what an accepted sheet changes cannot reach the
            // next case.
            Sheets fixture;
            const Sheet opened = sheet.open(fixture);
            QPointer<QDialog> dialog = opened.dialog;
            fixture.theme.attach(dialog);
            // -1 is neither Rejected (0) nor Accepted (1), so a key that leaves the sheet open
            // fails the comparison.
            int finished = -1;
            QObject::connect(dialog, &QDialog::finished, [&finished](int result) { finished = result; });
            dialog->show();
            QWidget *target = each.focus == Focus::cancel ? opened.cancel
                : each.focus == Focus::confirm            ? opened.confirm
                : each.focus == Focus::field              ? opened.field
                                                          : opened.toggle;
            // The sheet has no control of this kind. It is deleted here because the rest of the
            // loop body, with its own delete, is skipped.
            if (!target) {
                delete dialog;
                continue;
            }
            // Taken before the key press, since a toggle may start out on or off.
            const bool toggled = opened.toggle && opened.toggle->isChecked();
            target->setFocus(Qt::TabFocusReason);
            // A composite control hands the focus to its proxy, so that is the widget to expect.
            // The dialog's own focusWidget() is asked, which does not need the window to be
            // active.
            ASSERT_EQ(dialog->focusWidget(), target->focusProxy() ? target->focusProxy() : target);

            // Keypad Enter has its own key code and arrives with the keypad modifier, so the case
            // sends both.
            QTest::keyClick(target, each.key, each.key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
            EXPECT_EQ(finished, int(each.outcome));
            // The toggle goes away with its dialog, so the dialog's guarded pointer is checked
            // before the raw one is used.
            if (opened.toggle && dialog) {
                EXPECT_EQ(opened.toggle->isChecked(), toggled) << "Space toggles; Return does not";
            }
            // Does nothing if the sheet has already deleted itself, because the guarded pointer is
            // null by then.
            delete dialog;
        }
    }
}

} // namespace
