// The error banner reports one failure: it goes once that kind of action succeeds or the user
// starts another one of it, and stays through everything else.

#include "ConnectedStore.h"
#include "StorageHarness.h"

#include "connectors/BrowserAdapterError.h"
#include "core/connections/StoreConnections.h"
#include "core/edits/ModeEdits.h"
#include "core/library/LibraryExchange.h"
#include "core/switching/ModeSwitcher.h"
#include "storage/ModeTemplateService.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Quorvel;
using namespace QuorvelTest;

namespace {

const QString adopt = QStringLiteral("browser.adoptFocusedWindow");
const QString remoteFailure = QStringLiteral("Расширение сломалось");

// A switch from the first mode to the second, or back, as the browser reports it.
Answers switchAnswers(const PersistedState &library, bool toSecond, bool matches)
{
    const qsizetype target = toSecond ? 1 : 0;
    const QJsonObject plan { { "transactionID", "T1" },
        { "sourceSnapshot", QJsonArray { snapshotRow(library.modes[1 - target].tabs[0].url, "11") } },
        { "targetSnapshot", QJsonArray { snapshotRow(library.modes[target].tabs[0].url, "21", true) } } };
    return { { adopt, Answer::ok({ { "tabs", QJsonArray { snapshotRow(library.modes[0].tabs[0].url, "11") } } }) },
        { applyPlan, Answer::ok(plan) }, { verify, Answer::ok({ { "matches", matches } }) } };
}

void runSwitch(ConnectedStore &connected, bool toSecond, bool matches)
{
    AppStore &store = *connected.store;
    const PersistedState library = store.state();
    store.switcher().switchTo(library.modes[toSecond ? 1 : 0].id);
    ASSERT_TRUE(store.switcher().isSwitching());
    serve(*connected.host, connected.harness.clock, switchAnswers(library, toSecond, matches),
        [&] { return !store.switcher().isSwitching(); });
}

void runCapture(ConnectedStore &connected, const Answer &answer)
{
    bool finished = false;
    [](AppStore &store, bool &finished) -> QCoro::Task<> {
        co_await store.switcher().captureCurrentBrowserWindow();
        finished = true;
    }(*connected.store, finished);
    serve(*connected.host, connected.harness.clock, { { adopt, answer } }, [&] { return finished; });
    ASSERT_TRUE(finished);
}

// The state file, with a switch to make its saves fail.
class FlakyRepository final : public StateRepository {
public:
    explicit FlakyRepository(std::shared_ptr<bool> failing)
        : m_failing(std::move(failing))
    {
    }
    std::optional<PersistedState> load() override { return m_file.load(); }
    void save(const PersistedState &state) override
    {
        if (*m_failing)
            throw FileError(QStringLiteral("/state"), QStringLiteral("disk full"));
        m_file.save(state);
    }

private:
    std::shared_ptr<bool> m_failing;
    JSONStateRepository m_file = JSONStateRepository::create();
};

} // namespace

// A successful switch leaves an earlier failure of another kind alone; a switch that starts takes
// a switch's failure away, and a capture that succeeds meanwhile does not.
TEST(AppStoreErrorKinds, OnlyASwitchTakesASwitchFailureAway)
{
    ConnectedStore connected(extensionHello("chrome", chromeAgent));
    connected.harness.windows.active = WindowClass { "google-chrome", "Google-chrome" };
    AppStore &store = *connected.store;

    runCapture(connected, Answer::failure());
    const QString captureFailure = store.lastError();
    ASSERT_TRUE(captureFailure.contains(remoteFailure));
    runSwitch(connected, true, true);
    EXPECT_EQ(store.state().activeModeID, store.state().modes[1].id);
    EXPECT_EQ(store.lastError(), captureFailure);

    runSwitch(connected, false, false);
    const QString switchFailure = BrowserAdapterError::verificationFailed().description();
    EXPECT_TRUE(store.lastError().startsWith(switchFailure)) << store.lastError().toStdString();
    runCapture(connected, Answer::ok({ { "tabs", QJsonArray { snapshotRow("https://x.example/", "31") } } }));
    EXPECT_EQ(store.toast(), QStringLiteral("Сохранено: 1 вкладка · Google Chrome"));
    EXPECT_TRUE(store.lastError().startsWith(switchFailure));

    // Gone as soon as the next switch starts, and not back once it succeeds.
    const PersistedState library = store.state();
    store.switcher().switchTo(library.modes[0].id);
    EXPECT_TRUE(store.lastError().isEmpty());
    serve(*connected.host, connected.harness.clock, switchAnswers(library, false, true),
        [&] { return !store.switcher().isSwitching(); });
    EXPECT_EQ(store.state().activeModeID, library.modes[0].id);
    EXPECT_TRUE(store.lastError().isEmpty());
}

// An import that failed stays reported through an import of another kind and an undo; the next
// import of a backup takes it away, and a failed template import goes once another
// template import starts, even one whose panel is cancelled.
TEST(AppStoreErrorKinds, AnImportFailureStaysUntilTheNextImportOfItsKind)
{
    Machine machine("kinds");
    machine.repository().save(twoModeLibrary(machine.clock.now()));
    AppStore &store = machine.start();
    const QString backup
        = writeBackupFile(QStringLiteral("good.quorvelbackup"), store.state(), QStringLiteral("пароль"));
    const QString modeTemplate = panelPath(QStringLiteral("x.quorvelmode"));
    writeFile(modeTemplate, ModeTemplateService().exportTemplate(store.state().modes.front()));

    machine.panels.answers = { backup };
    QCoro::waitFor(store.exchange().importBackup(std::nullopt, QStringLiteral("не тот")));
    ASSERT_EQ(store.lastError(), wrongPassphraseText);

    machine.panels.answers = { modeTemplate };
    QCoro::waitFor(store.exchange().importModeTemplate(std::nullopt));
    EXPECT_EQ(store.state().modes.size(), 3);
    store.undo();
    EXPECT_EQ(store.state().modes.size(), 2);
    EXPECT_EQ(store.toast(), QStringLiteral("Последнее действие отменено"));
    EXPECT_EQ(store.lastError(), wrongPassphraseText);

    machine.panels.answers = { backup };
    QCoro::waitFor(store.exchange().importBackup(std::nullopt, QStringLiteral("пароль")));
    EXPECT_TRUE(store.toast().startsWith(QStringLiteral("Библиотека восстановлена")));
    EXPECT_TRUE(store.lastError().isEmpty());

    const QString notATemplate = panelPath(QStringLiteral("not.quorvelmode"));
    writeFile(notATemplate, "{}");
    machine.panels.answers = { notATemplate };
    QCoro::waitFor(store.exchange().importModeTemplate(std::nullopt));
    ASSERT_FALSE(store.lastError().isEmpty());
    machine.panels.answers = {};
    QCoro::waitFor(store.exchange().importBackup(std::nullopt, QStringLiteral("пароль")));
    EXPECT_FALSE(store.lastError().isEmpty());
    QCoro::waitFor(store.exchange().importModeTemplate(std::nullopt));
    EXPECT_TRUE(store.lastError().isEmpty());
}

// Saves run after every edit: one that succeeds takes away only the report of a save that failed.
TEST(AppStoreErrorKinds, ASaveThatSucceedsTakesAwayOnlyASaveFailure)
{
    const QString unsaved = QStringLiteral("Изменения остались в памяти, но сохранить их не удалось.");
    StoreHarness harness;
    writeSealedState(twoModeLibrary(harness.clock.now()));
    const auto failing = std::make_shared<bool>(false);
    auto store = harness.bootstrapped(std::make_unique<FlakyRepository>(failing));

    store->browserConnections().installConnector(BrowserKind::safari);
    const QString installFailure = store->lastError();
    ASSERT_FALSE(installFailure.isEmpty());
    store->modeEdits().add();
    EXPECT_EQ(readStateFile().modes.size(), 3);
    EXPECT_EQ(store->lastError(), installFailure);

    *failing = true;
    store->modeEdits().add();
    store->waitForPendingSaves();
    EXPECT_EQ(store->lastError(), unsaved);
    *failing = false;
    store->modeEdits().add();
    EXPECT_EQ(readStateFile().modes.size(), 5);
    EXPECT_TRUE(store->lastError().isEmpty());
}
