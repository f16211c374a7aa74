#pragma once

// A wizard over a real store in the test's temporary HOME, with the draft in the real file and a
// capture that answers as the test says.

#include "StoreHarness.h"

#include "connectors/ChromeAutomationError.h"
#include "onboarding/OnboardingDraftRepository.h"
#include "onboarding/OnboardingWindowCapture.h"
#include "onboarding/OnboardingWizard.h"

#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

namespace QuorvelTest {

class TableCapture final : public Quorvel::OnboardingWindowCapture {
public:
    std::optional<QString> reason;
    // Each capture takes the next answer: windows, or an error when empty.
    QList<std::optional<QList<Quorvel::ChromeWindowSnapshot>>> answers;
    int captures = 0;

    std::optional<QString> unavailableReason(Quorvel::BrowserKind) const override { return reason; }
    QCoro::Task<QList<Quorvel::ChromeWindowSnapshot>> captureAllWindows(Quorvel::BrowserKind) override
    {
        ++captures;
        const auto answer = answers.isEmpty() ? std::nullopt : answers.takeFirst();
        if (!answer)
            throw Quorvel::ChromeAutomationError::notRunning();
        co_return *answer;
    }
};

inline Quorvel::BrowserTab webTab(const QString &title, const QString &url, const QString &domain = {})
{
    Quorvel::BrowserTab tab;
    tab.id = QUuid::createUuid();
    tab.title = title;
    tab.url = url;
    tab.domain = domain;
    tab.lastActiveAt = QDateTime(QDate(2025, 3, 1), QTime(9, 0), Qt::UTC);
    return tab;
}

inline QString draftPath()
{
    return Quorvel::OnboardingDraftRepository::create().filePath();
}

struct WizardFixture {
    StoreHarness harness;
    std::unique_ptr<Quorvel::AppStore> store;
    TableCapture capture;

    // A store over the given library, or the first-run one.
    explicit WizardFixture(std::optional<Quorvel::PersistedState> library = std::nullopt)
    {
        if (library)
            writeSealedState(*library);
        store = harness.bootstrapped();
    }

    // Draft work the case asked for ends in the case's own home, not in the next case's.
    ~WizardFixture() { settleDraftFile(); }

    std::unique_ptr<Quorvel::OnboardingWizard> make(bool appear = true, Quorvel::FilePanelService *panels = nullptr)
    {
        Quorvel::OnboardingWizard::Services services { *store, harness.preferences, harness.clock, capture };
        services.filePanels = panels;
        auto wizard = std::make_unique<Quorvel::OnboardingWizard>(std::move(services));
        if (appear) {
            wizard->appear();
            settle(*wizard);
        }
        return wizard;
    }

    // Lets the step transition end.
    void settle() { harness.clock.advance(Quorvel::OnboardingWizard::transitionLock); }

    // Lets the draft's reading or writing end, and its answer reach the wizard.
    static void settle(Quorvel::OnboardingWizard &wizard)
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return !wizard.isDraftBusy(); }, 10000))
            << "the draft is still being read or written";
    }

    // Lets every draft file operation asked so far, also of wizards already gone, reach the disk.
    static void settleDraftFile() { Quorvel::OnboardingDraftWorker::finishPending(std::chrono::seconds(10)); }

    std::optional<Quorvel::OnboardingDraft> storedDraft()
    {
        settleDraftFile();
        return Quorvel::OnboardingDraftRepository::create().load();
    }
};

} // namespace QuorvelTest
