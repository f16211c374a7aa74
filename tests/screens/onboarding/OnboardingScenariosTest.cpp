/*
 * Takes the onboarding wizard to its end along three routes: from empty folders, over a stored
 * library that is replaced, and with that library kept. Each test opens a WizardScreen, walks to
 * the last step, presses the primary button and compares the state file with what it should hold.
 * Finishing waits for a save, so the tests wait until the shell reports its working state before
 * they read the file.
 */
#include "WizardScreen.h"

#include "connectors/NativeMessagingBridge.h"
#include "ui/design/IconButton.h"
#include "ui/design/QuorvelButton.h"
#include "ui/onboarding/OnboardingReviewModeCard.h"
#include "ui/onboarding/OnboardingReviewStep.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace Quorvel;
using namespace QuorvelTest;

namespace {

// Keeps the order of the modes, so comparing two results checks their sequence as well as their
// names.
QStringList names(const QList<WorkMode> &modes)
{
    QStringList found;
    for (const WorkMode &mode : modes)
        found.append(mode.name);
    return found;
}

// Finds a button by its visible text and returns null when none bears it. A changed caption
// therefore shows up here first.
QPushButton *dialogButton(QMessageBox *dialog, const QString &text)
{
    for (QAbstractButton *button : dialog->buttons()) {
        if (button->text() == text)
            return qobject_cast<QPushButton *>(button);
    }
    return nullptr;
}

} // namespace

// From empty folders, the defaults walked to the end leave the default build and a working shell.
TEST(OnboardingScenarios, TheDefaultsBecomeTheFirstLibrary)
{
    WizardScreen screen;
    screen.open();
    // Step 5 is the review, the last one; its primary button finishes instead of going on.
    screen.walkTo(5);
    EXPECT_EQ(screen.view()->primaryButton()->text(), QStringLiteral("Начать работу"));
    screen.view()->primaryButton()->click();
    // The completion awaits the library's save on the store's writer.
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen.shell->state() == MainShellView::State::working; }));

    // Read from disk and not from the store, so the checks below prove that the library was really
    // saved.
    const PersistedState saved = readStateFile();
    EXPECT_EQ(names(saved.modes),
        (QStringList { QStringLiteral("Разработка"), QStringLiteral("Документация"), QStringLiteral("Коммуникации"),
            QStringLiteral("Личное") }));
    EXPECT_EQ(saved.automations.size(), 1);
    ASSERT_EQ(saved.history.size(), 1);
    EXPECT_EQ(saved.history[0].title, QStringLiteral("Первичная настройка завершена"));
    // Written on completion only; the next test finds 0 here as long as the question has not been
    // confirmed.
    EXPECT_EQ(screen.harness.preferences.value(PreferenceKeys::onboardingVersion), 2);
    EXPECT_FALSE(QFile::exists(draftPath()));
    EXPECT_EQ(screen.shell->state(), MainShellView::State::working);
    EXPECT_TRUE(screen.store->bridge().isListening());
    EXPECT_TRUE(QFile::exists(screen.store->bridge().configurationFile()));
}

// A stored library is replaced only after the question; "Отмена" (also Escape) changes nothing,
// and undo brings the old library back on disk.
TEST(OnboardingScenarios, AStoredLibraryIsReplacedOnlyWhenConfirmed)
{
    WizardScreen screen;
    screen.open(storedLibrary(QDateTime::currentDateTimeUtc()));
    // Taken from the file after opening, so later comparisons set one read of the file against
    // another.
    const PersistedState before = readStateFile();
    screen.walkTo(5);
    screen.view()->primaryButton()->click();
    // The click returns with the question still open. Each round fetches the dialog again, because
    // the earlier one is gone once it has been answered.
    QMessageBox *dialog = screen.view()->replacementDialog();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    EXPECT_EQ(dialog->text(), QStringLiteral("Заменить текущую библиотеку?"));
    // The count covers the whole library of 4 modes, although the review of a kept library shows
    // only the three active ones.
    EXPECT_TRUE(dialog->informativeText().startsWith(QStringLiteral("Новая конфигурация заменит 4 режима, входящие")));
    // The default button cancels, so a quick Return cannot replace the library.
    EXPECT_EQ(dialog->defaultButton(), dialogButton(dialog, QStringLiteral("Отмена")));

    QTest::keyClick(dialog, Qt::Key_Escape);
    // The dialog goes away only while the event loop runs, hence the wait before the file is
    // compared.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !screen.view()->replacementDialog(); }));
    EXPECT_EQ(readStateFile().modes, before.modes);
    EXPECT_EQ(screen.harness.preferences.value(PreferenceKeys::onboardingVersion), 0);
    // Cancelling leaves the wizard on the review, which is what lets the button be pressed again
    // below.
    EXPECT_EQ(screen.wizard().step(), 5);

    screen.view()->primaryButton()->click();
    dialog = screen.view()->replacementDialog();
    ASSERT_TRUE(dialog);
    dialogButton(dialog, QStringLiteral("Отмена"))->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !screen.view()->replacementDialog(); }));
    EXPECT_EQ(readStateFile().modes, before.modes);

    screen.view()->primaryButton()->click();
    dialog = screen.view()->replacementDialog();
    ASSERT_TRUE(dialog);
    dialogButton(dialog, QStringLiteral("Заменить"))->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return screen.shell->state() == MainShellView::State::working; }));
    EXPECT_EQ(readStateFile().modes.front().name, QStringLiteral("Разработка"));
    // Replacing drops the old inbox too; its one entry has to be back after the undo.
    EXPECT_TRUE(readStateFile().inbox.isEmpty());

    screen.store->undo();
    const PersistedState restored = readStateFile();
    EXPECT_EQ(names(restored.modes), names(before.modes));
    EXPECT_EQ(restored.inbox.size(), 1);
}

// Keeping the library: the review shows the three active modes read-only (no ×, no name to edit,
// no drops), and finishing leaves the library as it was, inbox and history included.
TEST(OnboardingScenarios, KeepingTheLibraryShowsItReadOnlyAndChangesNothing)
{
    WizardScreen screen;
    screen.open(storedLibrary(QDateTime::currentDateTimeUtc()));
    const PersistedState before = readStateFile();
    // Chosen before going on, because the path decides the steps: from the first step, next()
    // leads straight to step 4 and passes over steps 1 to 3.
    screen.wizard().setPath(OnboardingPath::keepExisting);
    screen.next(); // to the behaviour step
    EXPECT_EQ(screen.wizard().step(), 4);
    screen.next(); // to the review
    auto *review = screen.step<ReviewStep>();
    ASSERT_TRUE(review);
    ASSERT_EQ(review->modeCards().size(), 3);
    EXPECT_EQ(review->metricText(0), QStringLiteral("3"));
    EXPECT_EQ(review->metricText(1), QStringLiteral("3"));
    for (ReviewModeCard *card : review->modeCards()) {
        SCOPED_TRACE(card->nameField()->text().toStdString());
        EXPECT_FALSE(card->removeButton()->isVisibleTo(card));
        EXPECT_TRUE(card->nameField()->isReadOnly());
        EXPECT_FALSE(card->acceptDrops());
    }
    ReviewModeCard *first = review->modeCards().front();
    // Tries each way of editing in turn, typing a name, clicking the hidden × and dropping a tab,
    // so that the comparison with the file at the end has something to catch.
    type(first->nameField(), QStringLiteral("Главное"));
    QTest::mouseClick(first->removeButton(), Qt::LeftButton);
    // The text names a real tab of the first mode, so the refusal comes from the card being
    // read-only and not from a bad identifier.
    EXPECT_FALSE(drop(review->modeCards()[1], ReviewModeCard::dragText(before.modes[0].tabs[0].id)));

    screen.view()->primaryButton()->click(); // no question: nothing is replaced
    EXPECT_TRUE(QTest::qWaitFor([&] { return screen.shell->state() == MainShellView::State::working; }));
    const PersistedState saved = readStateFile();
    // Whole values are compared, not just names, so a change inside any mode, automation, inbox
    // entry or history entry would fail here.
    EXPECT_EQ(saved.modes, before.modes);
    EXPECT_EQ(saved.automations, before.automations);
    EXPECT_EQ(saved.inbox, before.inbox);
    EXPECT_EQ(saved.history, before.history);
    EXPECT_EQ(screen.store->toast(), QStringLiteral("Текущая библиотека сохранена"));
}
