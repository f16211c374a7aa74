// Start-up with the library read on a worker: the event loop keeps running while the keyring
// waits, the key lookup's four answers mean what they meant on the main thread, and a store that
// goes away meanwhile is no harm. The save that follows is written by a worker too, and a later
// save never lands before it.

#include "GatedRepository.h"
#include "StoreHarness.h"

#include "core/edits/ModeEdits.h"
#include "core/library/LibraryState.h"
#include "core/onboarding/OnboardingCompletion.h"
#include "model/LibraryTextBounds.h"
#include "storage/KeyStore.h"
#include "storage/RandomSource.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <gtest/gtest.h>

#include <thread>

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

// The state file's repository whose first save waits until the test opens its gate (bounded, so a
// test gone wrong fails instead of hanging); it can also refuse every save.
class HeldSaveRepository final : public StateRepository {
public:
    struct Shared {
        std::promise<void> opening;
        std::shared_future<void> opened = opening.get_future().share();
        std::atomic<int> saves = 0;
        std::atomic<int> finished = 0;
        std::atomic<bool> firstOnMainThread = false;
        std::atomic<bool> firstReturned = false;
        bool refuse = false;
    };

    explicit HeldSaveRepository(std::shared_ptr<Shared> shared)
        : m_shared(std::move(shared))
    {
    }
    std::optional<PersistedState> load() override { return m_inner.load(); }
    void save(const PersistedState &state) override
    {
        struct Returned {
            std::atomic<bool> *flag;
            ~Returned()
            {
                if (flag)
                    *flag = true;
            }
        } returned { nullptr };
        if (m_shared->saves++ == 0) {
            returned.flag = &m_shared->firstReturned;
            m_shared->firstOnMainThread = QThread::currentThread() == qApp->thread();
            m_shared->opened.wait_for(std::chrono::seconds(20));
        }
        if (m_shared->refuse)
            throw std::runtime_error("disk full");
        m_inner.save(state);
        ++m_shared->finished;
    }

private:
    std::shared_ptr<Shared> m_shared;
    JSONStateRepository m_inner = JSONStateRepository::create();
};

// A repository whose load, once it has read and decoded the library, holds it until the test lets
// it go (bounded, so that a test gone wrong fails instead of hanging).
class HeldReadingRepository final : public StateRepository {
public:
    struct Shared {
        std::promise<void> opening;
        std::shared_future<void> opened = opening.get_future().share();
        std::atomic<bool> decoded = false;
        std::atomic<bool> onMainThread = false;
    };

    HeldReadingRepository(std::shared_ptr<Shared> shared, std::unique_ptr<StateRepository> inner)
        : m_shared(std::move(shared))
        , m_inner(std::move(inner))
    {
    }
    std::optional<PersistedState> load() override
    {
        m_shared->onMainThread = QThread::currentThread() == qApp->thread();
        std::optional<PersistedState> library = m_inner->load();
        m_shared->decoded = true;
        m_shared->opened.wait_for(std::chrono::seconds(20));
        return library;
    }
    void save(const PersistedState &state) override { m_inner->save(state); }

private:
    std::shared_ptr<Shared> m_shared;
    std::unique_ptr<StateRepository> m_inner;
};

} // namespace

// A library whose mode an older version let be named by 10 MB opens with the name cut to what an
// edit keeps: it is read and decoded on a worker while the window turns, the user is told once how
// many texts were cut, and the file keeps them until start-up's own save writes the library.
TEST(AppStoreBackgroundStart, ALibraryWithATenMegabyteNameOpensWithTheNameCut)
{
    StoreHarness harness;
    // The first mode's tab carries the name as its title too.
    const QString huge = QStringLiteral("Проект ") + QString(5 << 20, QChar(u'я'));
    writeSealedState(twoModeLibrary(harness.clock.now(), huge));
    auto reading = std::make_shared<HeldReadingRepository::Shared>();
    auto saving = std::make_shared<HeldSaveRepository::Shared>();
    auto store
        = harness.make(std::make_unique<HeldReadingRepository>(reading, std::make_unique<HeldSaveRepository>(saving)));

    store->bootstrapInBackground();
    ASSERT_TRUE(waitUntil([&] { return bool(reading->decoded); }, 60000));
    EXPECT_FALSE(reading->onMainThread);
    EXPECT_TRUE(eventLoopTurns());
    EXPECT_FALSE(store->libraryState().isBootstrapped());
    reading->opening.set_value();
    ASSERT_TRUE(waitUntil([&] { return store->libraryState().isBootstrapped(); }));
    const WorkMode &mode = store->state().modes.front();
    EXPECT_EQ(mode.name, huge.left(modeNameLimit));
    EXPECT_EQ(mode.tabs.front().title, huge.left(tabTitleLimit));
    EXPECT_EQ(store->toast(), QStringLiteral("Слишком длинные тексты сокращены: 2 текста"));

    ASSERT_TRUE(waitUntil([&] { return saving->saves == 1; }));
    EXPECT_TRUE(eventLoopTurns());
    EXPECT_EQ(JSONStateRepository::create().load()->modes.front().name, huge) << "rewritten before its save";
    saving->opening.set_value();
    store->waitForPendingSaves();
    EXPECT_EQ(JSONStateRepository::create().load()->modes.front().name, huge.left(modeNameLimit));

    // The next start finds nothing to cut and says nothing.
    store.reset();
    const std::unique_ptr<AppStore> again = harness.bootstrapped();
    EXPECT_EQ(again->state().modes.front().name, huge.left(modeNameLimit));
    EXPECT_TRUE(again->toast().isEmpty()) << again->toast().toStdString();
}

TEST(AppStoreBackgroundStart, TheStartUpSaveIsWrittenByAWorkerAndALaterSaveLandsAfterIt)
{
    StoreHarness harness;
    writeSealedState(twoModeLibrary(harness.clock.now(), QStringLiteral("Сохранённый")));
    auto shared = std::make_shared<HeldSaveRepository::Shared>();
    auto store = harness.make(std::make_unique<HeldSaveRepository>(shared));
    store->bootstrapInBackground();
    ASSERT_TRUE(waitUntil([&] { return store->libraryState().isBootstrapped() && shared->saves == 1; }));
    EXPECT_FALSE(shared->firstOnMainThread);
    EXPECT_TRUE(eventLoopTurns());

    // A change saved while the start-up save is held waits for it, and the interface does not:
    // were it written first, the start-up save would put the older library back.
    store->changeState([](PersistedState &state) { state.modes.front().name = QStringLiteral("Изменённый"); });
    store->persist();
    EXPECT_TRUE(eventLoopTurns());
    EXPECT_EQ(shared->saves, 1) << "the change's save started before the start-up save ended";
    EXPECT_TRUE(store->hasUnwrittenSave());
    shared->opening.set_value();
    store->waitForPendingSaves();
    EXPECT_EQ(shared->finished, 2);
    EXPECT_TRUE(store->lastError().isEmpty()) << store->lastError().toStdString();
    EXPECT_EQ(JSONStateRepository::create().load()->modes.front().name, QStringLiteral("Изменённый"));
}

TEST(AppStoreBackgroundStart, AStartUpSaveThatFailsIsReportedAndAStoreGoneMeanwhileIsNoHarm)
{
    for (const bool destroyed : { false, true }) {
        SCOPED_TRACE(destroyed ? "store destroyed" : "save refused");
        StoreHarness harness;
        writeSealedState(twoModeLibrary(harness.clock.now()));
        auto shared = std::make_shared<HeldSaveRepository::Shared>();
        shared->refuse = true;
        auto store = harness.make(std::make_unique<HeldSaveRepository>(shared));
        store->bootstrapInBackground();
        ASSERT_TRUE(waitUntil([&] { return shared->saves == 1; }));
        if (destroyed)
            store.reset();
        shared->opening.set_value();
        if (destroyed) {
            ASSERT_TRUE(waitUntil([&] { return bool(shared->firstReturned); }));
            EXPECT_TRUE(eventLoopTurns());
            EXPECT_TRUE(eventLoopTurns());
            continue;
        }
        EXPECT_TRUE(waitUntil([&] { return !store->lastError().isEmpty(); }));
        EXPECT_EQ(store->lastError(), QStringLiteral("Изменения остались в памяти, но сохранить их не удалось."));
        // Once an edit is saved, the library is on disk: the banner goes.
        shared->refuse = false;
        store->modeEdits().add();
        store->waitForPendingSaves();
        EXPECT_EQ(shared->finished, 1);
        EXPECT_TRUE(store->lastError().isEmpty()) << store->lastError().toStdString();
    }
}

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
    EXPECT_FALSE(store->libraryState().isBootstrapped());
    // A second start-up of either kind does nothing, and a save before the library is in is refused.
    store->bootstrapInBackground();
    store->bootstrap();
    store->persist();
    EXPECT_EQ(stateBytes(), stored);

    gate->open();
    ASSERT_TRUE(waitUntil([&] { return store->libraryState().isBootstrapped(); }));
    EXPECT_EQ(gate->loads, 1);
    EXPECT_EQ(store->state().modes.front().name, QStringLiteral("Сохранённый"));
    EXPECT_TRUE(store->libraryState().hasPersistedLibrary());
    EXPECT_FALSE(store->persistenceIsBlocked());
}

TEST(AppStoreBackgroundStart, EachAnswerOfTheKeyLookupMeansWhatItDidOnTheMainThread)
{
    const QString unreadable
        = QStringLiteral("Не удалось расшифровать локальные данные. Исходный файл сохранён без изменений.");
    const QString locked = QStringLiteral("Библиотека не открыта: связка ключей заблокирована");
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
        // The key went between two runs; this process wrote the file, so it asks the store itself.
        { "not found", true,
            [](KeyAccess access) { return StateKeychain::key(KeyStore::session(), RandomSource::system(), access); },
            unreadable },
        { "unavailable", false, throwing(KeyStoreError::notAvailable), locked },
        { "error", false, throwing(KeyStoreError::internalError), unreadable },
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // Each row is a run of its own: a run keeps the key it once had.
        qputenv("XDG_DATA_HOME", QFile::encodeName(QuorvelTest::homeDirectory() + u'/' + QLatin1String(row.name)));
        StoreHarness harness;
        writeSealedState(twoModeLibrary(harness.clock.now(), QStringLiteral("Сохранённый")));
        if (row.keyDeleted)
            QDir(XdgPaths::applicationDataDirectory() + QStringLiteral("/keys")).removeRecursively();
        const QByteArray stored = stateBytes();

        auto store = harness.make(repositoryWith(row.keys));
        store->bootstrapInBackground();
        ASSERT_TRUE(waitUntil([&] { return store->libraryState().isBootstrapped() || store->libraryIsClosed(); }));
        EXPECT_EQ(store->libraryIsClosed() ? store->closedLibraryText() : store->lastError(), row.message);
        EXPECT_EQ(store->persistenceIsBlocked(), !row.message.isEmpty());
        EXPECT_EQ(store->state().modes.front().name == QStringLiteral("Сохранённый"), row.message.isEmpty());
        if (!row.message.isEmpty()) {
            EXPECT_EQ(stateBytes(), stored) << "the file that could not be opened stays as it was";
        }
        // Loading never creates a key.
        EXPECT_EQ(KeyStore::session().find(StateKeychain::item()).status,
            row.keyDeleted ? KeyLookup::Status::notFound : KeyLookup::Status::found);
        // The loaded library's start-up save runs on a worker: let it land before the next row
        // clears the folder, or it would write this row's library into the next one.
        QThreadPool::globalInstance()->waitForDone();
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

// The first sealed save of a library makes its key, and the keyring takes its time to answer (it
// waits for the user at a prompt): the save waits on the writer, the interface keeps turning and
// takes more edits meanwhile, and everything lands once the key comes.
TEST(AppStoreBackgroundStart, TheInterfaceTurnsWhileASaveWaitsForALateKeyring)
{
    StoreHarness harness;
    QDir().mkpath(XdgPaths::applicationDataDirectory());
    {
        QFile plain(stateFilePath());
        ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
        plain.write(encodeLibrary(twoModeLibrary(harness.clock.now()), JsonFormat::compact));
    }
    struct Keyring {
        std::promise<void> answering;
        std::shared_future<void> answered = answering.get_future().share();
        std::atomic<int> asked = 0;
    };
    auto keyring = std::make_shared<Keyring>();
    auto store = harness.make(repositoryWith([keyring](KeyAccess) {
        ++keyring->asked;
        keyring->answered.wait_for(std::chrono::seconds(20));
        return QByteArray(32, '\x21');
    }));
    // Answered in the end whatever happens, so that no writer waits past the test.
    auto answer = qScopeGuard([keyring] { keyring->answering.set_value(); });
    store->bootstrap(); // a plain file is read without the key; the start-up save asks for one
    ASSERT_TRUE(waitUntil([&] { return keyring->asked == 1; }));
    EXPECT_TRUE(eventLoopTurns());
    store->modeEdits().add();
    store->modeEdits().add();
    EXPECT_TRUE(eventLoopTurns());
    EXPECT_EQ(store->state().modes.size(), 4);
    EXPECT_TRUE(store->hasUnwrittenSave());
    EXPECT_EQ(keyring->asked, 1) << "the edits' save waits behind the one that asked";
    EXPECT_TRUE(store->lastError().isEmpty());

    answer.dismiss();
    keyring->answering.set_value();
    store->waitForPendingSaves();
    EXPECT_FALSE(store->hasUnwrittenSave());
    EXPECT_TRUE(store->lastError().isEmpty()) << store->lastError().toStdString();
    EXPECT_TRUE(stateBytes().startsWith("QUORVELSTATE1"));
    EXPECT_EQ(repositoryWith([](KeyAccess) { return QByteArray(32, '\x21'); })->load()->modes.size(), 4);
}

// The first run's completion makes the key with its first save: the wizard keeps drawing while
// the keyring asks the user, and the completion reports only once the library is on disk.
TEST(AppStoreBackgroundStart, OnboardingCompletesWhileTheKeyringTakesItsTime)
{
    StoreHarness harness;
    auto keyring = std::make_shared<std::promise<void>>();
    const std::shared_future<void> answered = keyring->get_future().share();
    const auto asked = std::make_shared<std::atomic<int>>(0);
    auto store = harness.make(repositoryWith([answered, asked](KeyAccess) {
        ++*asked;
        answered.wait_for(std::chrono::seconds(20));
        return QByteArray(32, '\x42');
    }));
    auto answer = qScopeGuard([keyring] { keyring->set_value(); });
    store->bootstrap(); // nothing stored yet: no key is needed to start
    EXPECT_EQ(*asked, 0);

    OwnedTask<bool> completing
        = store->onboarding().complete(twoModeLibrary(harness.clock.now()).modes, BrowserKind::chrome, {}, {});
    ASSERT_TRUE(waitUntil([&] { return *asked == 1; }));
    EXPECT_TRUE(eventLoopTurns());
    EXPECT_FALSE(completing.isReady());
    EXPECT_LT(harness.preferences.value(PreferenceKeys::onboardingVersion), 2);

    answer.dismiss();
    keyring->set_value();
    EXPECT_TRUE(QCoro::waitFor(std::move(completing)));
    EXPECT_EQ(harness.preferences.value(PreferenceKeys::onboardingVersion), 2);
    EXPECT_TRUE(stateBytes().startsWith("QUORVELSTATE1"));
}
