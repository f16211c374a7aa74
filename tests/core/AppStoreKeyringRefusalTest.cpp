// A keyring that says no: a refused save is held in memory, told in the keyring's own words with
// "Повторить", and written with the first key had, whether the user retries, changes something or
// the keyring changes; nothing asks again by itself. A library the keyring would not open at
// start-up is closed: nothing is changed, saved or started until a later reading opens it.

#include "GatedRepository.h"
#include "RefusingKeyring.h"
#include "StoreHarness.h"

#include "core/edits/FocusEdits.h"
#include "core/edits/ModeEdits.h"
#include "core/library/LibraryState.h"
#include "core/runtime/AutomationEngine.h"
#include "storage/KeyStore.h"

#include <QFile>
#include <QThreadPool>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>

using namespace Quorvel;
using namespace QuorvelTest;

namespace {

void rename(AppStore &store, const QString &name)
{
    store.checkpoint();
    store.changeState([&](PersistedState &library) { library.modes.front().name = name; });
    store.persist();
    store.waitForPendingSaves();
}

// Each case is a run of its own: keys and refusals are remembered per application folder.
void freshHome(const char *name)
{
    qputenv("XDG_DATA_HOME", QFile::encodeName(QuorvelTest::homeDirectory() + u"/refusal-" + QLatin1String(name)));
}

} // namespace

TEST(AppStoreKeyringRefusal, ARefusedSaveIsHeldAndReachesTheDiskWithTheFirstKeyHad)
{
    const struct {
        const char *name;
        KeyStoreError::Code refusal;
        std::function<void(AppStore &)> retry;
    } rows[] = {
        { "Повторить", KeyStoreError::userCanceled, [](AppStore &store) { store.retrySaving(); } },
        { "keyring unlocked", KeyStoreError::interactionNotAllowed, [](AppStore &store) { store.keyringChanged(); } },
        { "the next change", KeyStoreError::notAvailable,
            [](AppStore &store) { rename(store, QStringLiteral("Второе изменение")); } },
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        freshHome(row.name);
        StoreHarness harness;
        harness.preferences.setValue(PreferenceKeys::onboardingVersion, qint64(2));
        auto keyring = std::make_shared<RefusingKeyring>();
        keyring->refusal = row.refusal;
        // A first run: no file yet, so nothing is asked until the first save.
        auto store = harness.bootstrapped(repositoryAsking(keyring));
        ASSERT_FALSE(store->libraryIsClosed());
        EXPECT_EQ(keyring->asks, 0);

        rename(*store, QStringLiteral("Первое изменение"));
        EXPECT_EQ(keyring->asks, 1);
        EXPECT_TRUE(store->isSaveHeld());
        EXPECT_TRUE(store->lastErrorOffersRetry());
        EXPECT_EQ(store->lastError(), KeyStoreError(row.refusal).description());
        EXPECT_FALSE(QFile::exists(stateFilePath()));

        // The automation pass's own save (the usage it records) never asks again.
        harness.clock.advance(std::chrono::seconds(301));
        QCoro::waitFor(store->automations().evaluate());
        store->waitForPendingSaves();
        EXPECT_EQ(keyring->asks, 1) << "a background save asked the keyring again";
        EXPECT_TRUE(store->isSaveHeld());

        keyring->refuses = false;
        row.retry(*store);
        store->waitForPendingSaves();
        EXPECT_EQ(keyring->asks, 2);
        EXPECT_FALSE(store->isSaveHeld());
        EXPECT_TRUE(store->lastError().isEmpty()) << store->lastError().toStdString();
        // Everything held in memory is on disk, the first change included.
        const QString stored = readStateFile().modes.front().name;
        EXPECT_EQ(stored, store->state().modes.front().name);
        EXPECT_NE(stored, EmptyStateFactory::make().modes.front().name);
    }
}

TEST(AppStoreKeyringRefusal, NothingAsksAgainInALoop)
{
    freshHome("loop");
    StoreHarness harness;
    auto keyring = std::make_shared<RefusingKeyring>();
    auto store = harness.bootstrapped(repositoryAsking(keyring));
    rename(*store, QStringLiteral("Первое"));
    ASSERT_EQ(keyring->asks, 1);

    // The next change asks once; the one after a second refusal does not.
    rename(*store, QStringLiteral("Второе"));
    EXPECT_EQ(keyring->asks, 2);
    rename(*store, QStringLiteral("Третье"));
    EXPECT_EQ(keyring->asks, 2);

    // The keyring's signal twice, or "Повторить" pressed twice, while the prompt is up: one ask.
    store->keyringChanged();
    store->keyringChanged();
    store->retrySaving();
    store->waitForPendingSaves();
    EXPECT_EQ(keyring->asks, 3);
    EXPECT_TRUE(store->isSaveHeld());
    EXPECT_FALSE(QFile::exists(stateFilePath()));
}

TEST(AppStoreKeyringRefusal, AClosedLibraryIsNeitherChangedNorSavedNorStartedUntilItIsRead)
{
    const QString saved = QStringLiteral("Сохранённый");
    const struct {
        const char *name;
        bool damaged; // else the keyring refuses
        QString text;
        bool detail;
    } rows[] = {
        { "keyring", false, QStringLiteral("Библиотека не открыта: связка ключей заблокирована"), true },
        { "damaged", true,
            QStringLiteral("Не удалось расшифровать локальные данные. Исходный файл сохранён без изменений."), false },
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        freshHome(row.name);
        StoreHarness harness;
        harness.preferences.setValue(PreferenceKeys::onboardingVersion, qint64(2));
        auto keyring = std::make_shared<RefusingKeyring>();
        keyring->refusal = KeyStoreError::interactionNotAllowed;
        keyring->refuses = !row.damaged;
        writeSealedState(twoModeLibrary(harness.clock.now(), saved));
        const QByteArray good = stateBytes();
        if (row.damaged) {
            QFile file(stateFilePath());
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(good.left(good.size() / 2));
        }
        const QByteArray stored = stateBytes();

        auto store = harness.make(repositoryAsking(keyring));
        store->bootstrapInBackground();
        ASSERT_TRUE(waitUntil([&] { return store->libraryIsClosed(); }));
        EXPECT_EQ(store->closedLibraryText(), row.text);
        EXPECT_EQ(store->closedLibraryDetail().isEmpty(), !row.detail);
        EXPECT_FALSE(store->libraryState().isBootstrapped());

        // The edits, a save and the runtime's pass reach nothing.
        const QByteArray before = encodeLibrary(store->state());
        store->modeEdits().add();
        rename(*store, QStringLiteral("Заглушка"));
        store->focusEdits().setAutoplayDisabled(true);
        harness.clock.advance(std::chrono::seconds(301));
        EXPECT_EQ(encodeLibrary(store->state()), before);
        EXPECT_EQ(stateBytes(), stored);
        EXPECT_FALSE(store->bridge().isListening());
        EXPECT_TRUE(harness.hotKeys.registered.isEmpty());
        EXPECT_FALSE(store->automations().isRunning());

        // Read again once the keyring answers (or the file is whole again): start-up ends as usual.
        keyring->refuses = false;
        if (row.damaged) {
            QFile file(stateFilePath());
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(good);
        }
        store->keyringChanged();
        store->keyringChanged();
        ASSERT_TRUE(waitUntil([&] { return store->libraryState().isBootstrapped(); }));
        EXPECT_FALSE(store->libraryIsClosed());
        EXPECT_EQ(store->state().modes.front().name, saved);
        EXPECT_TRUE(store->bridge().isListening());
        EXPECT_FALSE(harness.hotKeys.registered.isEmpty());
        rename(*store, QStringLiteral("После открытия"));
        EXPECT_EQ(readStateFile().modes.front().name, QStringLiteral("После открытия"));
        QThreadPool::globalInstance()->waitForDone();
    }
}

TEST(AppStoreKeyringRefusal, AStoreDestroyedWhileARetryReadsDropsWhatWasRead)
{
    freshHome("destroyed");
    StoreHarness harness;
    writeSealedState(twoModeLibrary(harness.clock.now()));
    // The first reading is refused; the retry's waits at the gate.
    class RefusedOnce final : public StateRepository {
    public:
        explicit RefusedOnce(std::shared_ptr<LoadGate> gate)
            : m_gated(std::move(gate), std::make_unique<JSONStateRepository>(JSONStateRepository::create()))
        {
        }
        std::optional<PersistedState> load() override
        {
            if (!m_refused.exchange(true))
                throw KeyStoreError(KeyStoreError::userCanceled);
            return m_gated.load();
        }
        void save(const PersistedState &state) override { m_gated.save(state); }

    private:
        std::atomic<bool> m_refused = false;
        GatedRepository m_gated;
    };
    auto gate = std::make_shared<LoadGate>();
    auto store = harness.make(std::make_unique<RefusedOnce>(gate));
    store->bootstrapInBackground();
    ASSERT_TRUE(waitUntil([&] { return store->libraryIsClosed(); }));
    store->reopenLibrary();
    ASSERT_TRUE(waitUntil([&] { return gate->loads == 1; }));
    store.reset();

    gate->open();
    ASSERT_TRUE(waitUntil([&] { return bool(gate->returned); }));
    bool turned = false;
    QTimer::singleShot(0, [&] { turned = true; });
    EXPECT_TRUE(waitUntil([&] { return turned; }));
    QThreadPool::globalInstance()->waitForDone();
}
