#include "QStringPrinter.h"
#include "WizardFixture.h"

#include "onboarding/OnboardingWindowNaming.h"
#include "platform/ProcessTable.h"
#include "platform/ScriptRunner.h"
#include "platform/ScriptValue.h"

#include <gtest/gtest.h>

using namespace Quorvel;
using namespace QuorvelTest;

namespace {

// Answers scripts from a queue in the scripting language's literal notation.
class QueuedRunner final : public ScriptRunner {
public:
    QStringList scripts;
    QList<ScriptOutcome> replies;

    void reply(const QString &notation) { replies.append(ScriptOutcome::success(*ScriptValue::parse(notation))); }
    bool isAvailable() const override { return true; }
    ScriptOutcome run(const QString &source) override
    {
        scripts.append(source);
        return replies.isEmpty() ? ScriptOutcome::failure(QStringLiteral("no reply")) : replies.takeFirst();
    }
};

class EverythingRuns final : public ProcessTable {
public:
    bool running = true;
    bool anyRunning(const QStringList &) const override { return running; }
};

struct CaptureFixture : WizardFixture {
    QueuedRunner runner;
    EverythingRuns processes;
    ScriptedWindowCapture scripted { &runner, &processes };

    std::unique_ptr<OnboardingWizard> makeScripted()
    {
        auto wizard = std::make_unique<OnboardingWizard>(
            OnboardingWizard::Services { *store, harness.preferences, harness.clock, scripted });
        wizard->appear();
        return wizard;
    }
};

} // namespace

// This desktop cannot script a browser: the window path is closed with the runner's reason, and
// Firefox with the connector's.
TEST(OnboardingWizardCapture, TheLinuxRunnerClosesTheWindowPath)
{
    WizardFixture fixture;
    ScriptedWindowCapture desktop;
    auto wizard = std::make_unique<OnboardingWizard>(
        OnboardingWizard::Services { *fixture.store, fixture.harness.preferences, fixture.harness.clock, desktop });
    wizard->appear();
    EXPECT_EQ(wizard->captureUnavailableReason(), LinuxScriptRunner::unavailableMessage());
    wizard->setPath(OnboardingPath::chooseWindows);
    EXPECT_EQ(wizard->answers().path, OnboardingPath::automatic);
    wizard->setSelectedBrowser(BrowserKind::firefox);
    EXPECT_EQ(wizard->captureUnavailableReason(), QStringLiteral("Браузерный коннектор Quorvel не подключён."));

    // A draft left on the window path without windows comes back on the automatic path.
    OnboardingDraft draft = wizard->answers();
    draft.path = OnboardingPath::chooseWindows;
    draft.step = 3;
    draft.furthestStep = 3;
    WizardFixture::settle(*wizard);
    WizardFixture::settleDraftFile();
    OnboardingDraftRepository::create().save(draft);
    auto restored = std::make_unique<OnboardingWizard>(
        OnboardingWizard::Services { *fixture.store, fixture.harness.preferences, fixture.harness.clock, desktop });
    restored->appear();
    WizardFixture::settle(*restored);
    EXPECT_EQ(restored->answers().path, OnboardingPath::automatic);
    EXPECT_EQ(restored->step(), 3);
}

TEST(OnboardingWizardCapture, AScriptedCaptureGivesNamedTickedRows)
{
    CaptureFixture fixture;
    auto wizard = fixture.makeScripted();
    EXPECT_FALSE(wizard->captureUnavailableReason());
    wizard->setPath(OnboardingPath::chooseWindows);
    ASSERT_EQ(wizard->answers().path, OnboardingPath::chooseWindows);
    fixture.runner.reply(QStringLiteral(R"({
        {"1", 1, {{"10", "Заметки", "https://notes.example/a"}}},
        {"2", 1, {{"20", "Заметки", "https://notes.example/b"}}},
        {"3", 1, {{"30", "Заметки", "https://notes.example/c"}, {"31", "", "chrome://settings"}}}})"));
    wizard->scanWindows();
    const QList<OnboardingWindowDraft> rows = wizard->answers().windowDrafts;
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].modeName, QStringLiteral("Заметки"));
    EXPECT_EQ(rows[1].modeName, QStringLiteral("Заметки 2"));
    EXPECT_EQ(rows[2].modeName, QStringLiteral("Заметки 3"));
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(rows[i].isSelected);
        EXPECT_EQ(rows[i].symbol, OnboardingWindowNaming::symbols()[i]);
    }
    EXPECT_FALSE(wizard->isScanning());
    EXPECT_FALSE(wizard->scanError());
    EXPECT_EQ(fixture.storedDraft()->windowDrafts, rows);

    // A re-capture that fails keeps the rows; the message is only shown while there are none.
    fixture.processes.running = false;
    wizard->setWindowModeName(QStringLiteral("1"), QStringLiteral("Моё"));
    wizard->scanWindows();
    EXPECT_EQ(wizard->answers().windowDrafts.size(), 3);
    EXPECT_EQ(wizard->answers().windowDrafts[0].modeName, QStringLiteral("Моё"));
    EXPECT_EQ(wizard->scanError(), QStringLiteral("Выбранный браузер не запущен."));

    // Firefox is refused before any script runs.
    const qsizetype scripts = fixture.runner.scripts.size();
    wizard->setSelectedBrowser(BrowserKind::firefox);
    wizard->scanWindows();
    EXPECT_EQ(wizard->scanError(), QStringLiteral("Браузерный коннектор Quorvel не подключён."));
    EXPECT_EQ(fixture.runner.scripts.size(), scripts);
}

TEST(OnboardingWizardCapture, TheTabCountTakesWebAddressesOfEveryWindow)
{
    WizardFixture fixture;
    auto wizard = fixture.make();
    const std::pair<const char *, bool> schemes[] = {
        { "https://a.example/", true },
        { "HTTP://b.example/", true },
        { "chrome://settings", false },
        { "brave://rewards", false },
        { "edge://flags", false },
        { "chrome-extension://abc/page.html", false },
        { "moz-extension://abc/page.html", false },
        { "safari-web-extension://abc/", false },
        { "about:blank", false },
        { "file:///home/user/a.html", false },
        { "no scheme at all", false },
        { "", false },
    };
    QList<BrowserTab> ticked;
    int expected = 0;
    for (const auto &[url, counted] : schemes) {
        ticked.append(webTab(QStringLiteral("T"), QString::fromUtf8(url)));
        expected += counted;
    }
    // A second, unticked window counts too.
    const ChromeWindowSnapshot first { QStringLiteral("1"), 1, ticked };
    const ChromeWindowSnapshot second { QStringLiteral("2"), 1,
        { webTab(QStringLiteral("U"), QStringLiteral("https://u.example/")) } };
    fixture.capture.answers.append(QList<ChromeWindowSnapshot> { first, second });
    wizard->scanWindows();
    wizard->setWindowSelected(QStringLiteral("2"), false);
    EXPECT_EQ(wizard->capturedWebTabCount(), expected + 1);
}
