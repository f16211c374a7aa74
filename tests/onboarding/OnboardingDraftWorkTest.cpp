#include "QStringPrinter.h"
#include "WizardFixture.h"

#include "storage/RandomSource.h"
#include "storage/SessionKeys.h"

#include <QMutex>
#include <QSemaphore>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>

using namespace Quorvel;
using namespace QuorvelTest;

namespace {

// A keyring behind the draft's key: counts its asks and the threads they come from, answers with
// the stored key, or as the case says.
struct DraftKeyring {
    std::atomic<int> asks = 0;
    std::atomic<bool> askedOnTheInterfaceThread = false;
    std::function<QByteArray(KeyAccess)> answer = [](KeyAccess access) { return StateKeychain::key(access); };

    // Each ask waits for the user's answer to a prompt, which the case gives by releasing `answered`.
    void promptUntil(QSemaphore &answered)
    {
        answer = [&answered](KeyAccess access) {
            answered.acquire();
            return StateKeychain::key(access);
        };
    }

    std::function<OnboardingDraftRepository()> repository()
    {
        return [this] {
            const QString path = OnboardingDraftRepository::create().filePath();
            return OnboardingDraftRepository(path, [this](KeyAccess access) {
                ++asks;
                if (QThread::currentThread() == QCoreApplication::instance()->thread())
                    askedOnTheInterfaceThread = true;
                return answer(access);
            }, RandomSource::system());
        };
    }
};

std::unique_ptr<OnboardingWizard> wizardWith(WizardFixture &fixture, DraftKeyring &keyring)
{
    OnboardingWizard::Services services { *fixture.store, fixture.harness.preferences, fixture.harness.clock,
        fixture.capture };
    services.draftRepository = keyring.repository();
    return std::make_unique<OnboardingWizard>(std::move(services));
}

// The keyring behind the draft can put up a prompt and wait for the user: the wizard never waits
// for it, and it is never asked on the interface thread.
TEST(OnboardingDraftWork, TheDraftIsReadAndWrittenAwayFromTheInterfaceThread)
{
    WizardFixture fixture;
    DraftKeyring keyring;
    QSemaphore prompt;
    keyring.promptUntil(prompt);
    auto wizard = wizardWith(fixture, keyring);
    wizard->appear();
    wizard->toggleGoal(OnboardingGoal::focus);
    EXPECT_TRUE(wizard->answers().goals.contains(OnboardingGoal::focus)) << "the wizard goes on meanwhile";
    EXPECT_TRUE(wizard->isDraftBusy());
    prompt.release(100);
    WizardFixture::settle(*wizard);
    EXPECT_FALSE(keyring.askedOnTheInterfaceThread);
    ASSERT_TRUE(fixture.storedDraft());
    EXPECT_TRUE(fixture.storedDraft()->goals.contains(OnboardingGoal::focus));
}

// A draft that comes in after the user has already answered is not put over their answers.
TEST(OnboardingDraftWork, ADraftLateForTheUsersFirstAnswerIsNotTaken)
{
    WizardFixture fixture;
    OnboardingDraft stored = OnboardingWizard::defaultAnswers();
    stored.step = 3;
    stored.furthestStep = 3;
    OnboardingDraftRepository::create().save(stored);

    DraftKeyring keyring;
    QSemaphore prompt;
    keyring.promptUntil(prompt);
    auto wizard = wizardWith(fixture, keyring);
    wizard->appear();
    EXPECT_EQ(wizard->step(), 0);
    wizard->toggleGoal(OnboardingGoal::focus);
    prompt.release(100);
    WizardFixture::settle(*wizard);
    EXPECT_EQ(wizard->step(), 0);
    EXPECT_TRUE(wizard->answers().goals.contains(OnboardingGoal::focus));
    ASSERT_TRUE(fixture.storedDraft());
    EXPECT_EQ(fixture.storedDraft()->step, 0) << "the user's answers are written over the late draft";
    EXPECT_TRUE(fixture.storedDraft()->goals.contains(OnboardingGoal::focus));
}

// A keyring prompt the user cancelled is not put up again at every answer: the draft is then
// simply not written, and nothing is shown.
TEST(OnboardingDraftWork, ACancelledKeyringIsAskedOncePerRun)
{
    WizardFixture fixture;
    DraftKeyring keyring;
    std::atomic<int> prompts = 0;
    keyring.answer = [&](KeyAccess access) {
        return SessionKeys::key(StateKeychain::item(), access, [&](KeyAccess) -> QByteArray {
            ++prompts;
            throw KeyStoreError(KeyStoreError::notAvailable, QStringLiteral("the prompt was dismissed"));
        });
    };
    auto wizard = wizardWith(fixture, keyring);
    wizard->appear();
    WizardFixture::settle(*wizard);
    for (const OnboardingGoal goal : { OnboardingGoal::focus, OnboardingGoal::memory, OnboardingGoal::focus }) {
        wizard->toggleGoal(goal);
        WizardFixture::settle(*wizard);
    }
    EXPECT_EQ(prompts, 1);
    EXPECT_GE(keyring.asks, 4);
    EXPECT_FALSE(QFile::exists(draftPath()));
    EXPECT_TRUE(fixture.store->lastError().isEmpty());
}

// A wizard closed while its draft is still being written: the write lands all the same.
TEST(OnboardingDraftWork, AWizardGoneBeforeItsDraftIsWrittenLeavesItWritten)
{
    WizardFixture fixture;
    DraftKeyring keyring;
    QSemaphore prompt;
    keyring.promptUntil(prompt);
    auto wizard = wizardWith(fixture, keyring);
    wizard->appear();
    prompt.release();
    WizardFixture::settle(*wizard);
    wizard->toggleGoal(OnboardingGoal::focus);
    wizard.reset();
    prompt.release(100);
    ASSERT_TRUE(fixture.storedDraft());
    EXPECT_TRUE(fixture.storedDraft()->goals.contains(OnboardingGoal::focus));
}

} // namespace
