// Start-up with the library read on a worker: the event loop keeps running while the keyring
// waits, the key lookup's four answers mean what they meant on the main thread, and a store that
// goes away meanwhile is no harm.

#include "GatedRepository.h"
#include "StoreHarness.h"

#include "storage/KeyStore.h"
#include "storage/RandomSource.h"

#include <QTimer>

#include <gtest/gtest.h>

using namespace Quorvel;
using namespace QuorvelTest;

namespace {

// The state file's repository, with the keys the test gives.
std::unique_ptr<StateRepository> repositoryWith(KeyProvider keys)
{
    return std::make_unique<JSONStateRepository>(stateFilePath(), std::move(keys), RandomSource::system());
}

// One turn of the event loop, proven by a timer that fired.
bool eventLoopTurns()
{
    bool fired = false;
    QTimer::singleShot(0, [&] { fired = true; });
    return waitUntil([&] { return fired; });
}

} // namespace

TEST(AppStoreBackgroundStart, TheEventLoopRunsWhileTheKeyringWaitsAndNothingIsSavedMeanwhile)
{
    StoreHarness harness;
    writeSealedState(twoModeLibrary(harness.clock.now(), QStringLiteral("Сохранённый")));
    const QByteArray stored = stateBytes();
    auto gate = std::make_shared<LoadGate>();
    auto store = harness.make(
        std::make_unique<GatedRepository>(gate, std::make_unique<JSONStateRepository>(JSONStateRepository::create())));

    store->bootstrapInBackground();
    ASSERT_TRUE(waitUntil([&] { return gate->loads == 1; }));
    EXPECT_TRUE(eventLoopTurns());
    EXPECT_FALSE(gate->returned);
    EXPECT_FALSE(store->isBootstrapped());
    // A second start-up of either kind does nothing, and a save before the library is in is refused.
    store->bootstrapInBackground();
    store->bootstrap();
    store->persist();
    EXPECT_EQ(stateBytes(), stored);

    gate->open();
    ASSERT_TRUE(waitUntil([&] { return store->isBootstrapped(); }));
    EXPECT_EQ(gate->loads, 1);
    EXPECT_EQ(store->state().modes.front().name, QStringLiteral("Сохранённый"));
    EXPECT_TRUE(store->hasPersistedLibrary());
    EXPECT_FALSE(store->persistenceIsBlocked());
}

TEST(AppStoreBackgroundStart, EachAnswerOfTheKeyLookupMeansWhatItDidOnTheMainThread)
{
    const QString unreadable
        = QStringLiteral("Не удалось расшифровать локальные данные. Исходный файл сохранён без изменений.");
    const QString locked = QStringLiteral("Хранилище ключей заблокировано или недоступно: локальные данные не "
                                          "открыты. Исходный файл сохранён без изменений.");
    const auto throwing = [](KeyStoreError::Code code) {
        return [code](KeyAccess) -> QByteArray { throw KeyStoreError(code, QStringLiteral("test")); };
    };
    const struct {
        const char *name;
        bool keyDeleted;
        KeyProvider keys;
        QString message; // empty: the library loads
    } rows[] = {
        { "found", false, [](KeyAccess access) { return StateKeychain::key(access); }, {} },
        { "not found", true, [](KeyAccess access) { return StateKeychain::key(access); }, unreadable },
        { "unavailable", false, throwing(KeyStoreError::notAvailable), locked },
        { "error", false, throwing(KeyStoreError::internalError), unreadable },
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        QDir(XdgPaths::applicationDataDirectory()).removeRecursively();
        StoreHarness harness;
        writeSealedState(twoModeLibrary(harness.clock.now(), QStringLiteral("Сохранённый")));
        if (row.keyDeleted)
            QDir(XdgPaths::applicationDataDirectory() + QStringLiteral("/keys")).removeRecursively();
        const QByteArray stored = stateBytes();

        auto store = harness.make(repositoryWith(row.keys));
        store->bootstrapInBackground();
        ASSERT_TRUE(waitUntil([&] { return store->isBootstrapped(); }));
        EXPECT_EQ(store->lastError(), row.message);
        EXPECT_EQ(store->persistenceIsBlocked(), !row.message.isEmpty());
        EXPECT_EQ(store->state().modes.front().name == QStringLiteral("Сохранённый"), row.message.isEmpty());
        if (!row.message.isEmpty()) {
            EXPECT_EQ(stateBytes(), stored) << "the file that could not be opened stays as it was";
        }
        // Loading never creates a key.
        EXPECT_EQ(KeyStore::session().find(StateKeychain::item()).status,
            row.keyDeleted ? KeyLookup::Status::notFound : KeyLookup::Status::found);
    }
}

TEST(AppStoreBackgroundStart, AStoreDestroyedWhileTheKeyringWaitsDropsWhatWasRead)
{
    StoreHarness harness;
    writeSealedState(twoModeLibrary(harness.clock.now()));
    auto gate = std::make_shared<LoadGate>();
    auto store = harness.make(
        std::make_unique<GatedRepository>(gate, std::make_unique<JSONStateRepository>(JSONStateRepository::create())));
    store->bootstrapInBackground();
    ASSERT_TRUE(waitUntil([&] { return gate->loads == 1; }));
    store.reset();

    // The worker still holds the repository it reads with; its answer reaches nobody.
    gate->open();
    ASSERT_TRUE(waitUntil([&] { return bool(gate->returned); }));
    EXPECT_TRUE(eventLoopTurns());
    EXPECT_TRUE(eventLoopTurns());
}
