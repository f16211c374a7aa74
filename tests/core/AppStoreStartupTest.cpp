/*
 * Starts a store against a prepared disk and checks how start-up picks its library, what it
 * reports and whether it writes. The table test wipes the home folder for each row, lets the row
 * lay down files, preferences or a repository, then bootstraps a store and compares memory,
 * messages and disk. Order matters: the state bytes are taken after the preparation and before the
 * store exists. The shorter tests cover the kept inbox, the runtime after onboarding, and saves
 * asked for before loading.
 */
#include "StoreHarness.h"

#include "connectors/NativeMessagingBridge.h"
#include "core/library/LibraryState.h"
#include "core/runtime/AutomationEngine.h"
#include "model/WidgetSummary.h"
#include "storage/KeyStore.h"
#include "storage/RandomSource.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Quorvel;
using namespace QuorvelTest;

namespace {

// These texts are compared in full with what the store shows, so a change of wording in the
// application has to be repeated here.
const QString unreadable
    = QStringLiteral("Не удалось расшифровать локальные данные. Исходный файл сохранён без изменений.");
const QString locked = QStringLiteral("Библиотека не открыта: связка ключей заблокирована");
const QString noModes
    = QStringLiteral("Локальная библиотека не содержала режимов. Создано пустое безопасное пространство.");
const QString folderUnusable
    = QStringLiteral("Не удалось подготовить папку данных Quorvel. Изменения не будут сохранены.");
const QString newerCopy = QStringLiteral("Загружена более новая конфигурация из папки синхронизации");

// The stamp must already be in the library's syncMetadata when it gets here: the sync rows set
// revision and time first, and start-up weighs those against the local file.
void writeSyncCopy(const PersistedState &library)
{
    QDir().mkpath(syncRoot());
    EncryptedICloudSyncService().save(library, true);
}

} // namespace

// Each row prepares the disk (and maybe a repository), starts a store and checks what it shows,
// what it wrote and whether it may save.
TEST(AppStoreStartup, LoadsRepairsAndTakesOverAsTheDiskSays)
{
    // State file after start-up: none means it is absent, unchanged means the same bytes as before
    // the store started, rewritten means other bytes that read back as the modes in memory.
    enum class File { none, unchanged, rewritten };
    struct Row {
        const char *name;
        // Returns the repository the store is to use. Only the locked keyring row supplies one;
        // the others return null and work through the disk and preferences alone.
        std::function<std::unique_ptr<StateRepository>(StoreHarness &)> prepare;
        QString firstModeName; // empty: the first-run library
        QString message; // lastError, or why the library is closed
        QString toast;
        File file;
        // Whether a widget summary file exists afterwards. In these rows it is the opposite of
        // blocked: a store that may not save leaves no summary either.
        bool summary;
        bool blocked;
    };
    // Taken from the factory rather than written out, so the rows follow a change of the default
    // mode's name.
    const QString firstRun = EmptyStateFactory::make().modes.front().name;
    const Row rows[] = {
        { "no file", [](StoreHarness &) { return nullptr; }, firstRun, {}, {}, File::none, true, false },
        { "plain JSON",
            [](StoreHarness &h) {
                // The home folder was just emptied, and QFile::open does not create missing parent
                // folders.
                QDir().mkpath(XdgPaths::applicationDataDirectory());
                QFile file(stateFilePath());
                file.open(QIODevice::WriteOnly);
                file.write(encodeLibrary(twoModeLibrary(h.clock.now(), "Plain")));
                return nullptr;
            },
            "Plain", {}, {}, File::rewritten, true, false },
        { "sealed",
            [](StoreHarness &h) {
                writeSealedState(twoModeLibrary(h.clock.now(), "Sealed"));
                return nullptr;
            },
            "Sealed", {}, {}, File::rewritten, true, false },
        { "sealed with another key",
            [](StoreHarness &h) {
                // This session has a key of its own; the file was sealed with another one.
                JSONStateRepository::create();
                StateKeychain::key(KeyAccess::createIfMissing);
                // This writes to the same path but ignores the session's key, so the store finds a
                // key that exists and does not fit. The file must then stay byte for byte as it
                // was.
                JSONStateRepository(
                    stateFilePath(), [](KeyAccess) { return QByteArray(32, 'x'); }, RandomSource::system())
                    .save(twoModeLibrary(h.clock.now()));
                return nullptr;
            },
            firstRun, unreadable, {}, File::unchanged, false, true },
        { "locked keyring",
            [](StoreHarness &h) -> std::unique_ptr<StateRepository> {
                writeSealedState(twoModeLibrary(h.clock.now()));
                // The file itself is sound here; only asking for the key fails. That is why the
                // row expects the keyring text and not the one for unreadable data.
                return std::make_unique<JSONStateRepository>(
                    stateFilePath(), [](KeyAccess) -> QByteArray { throw KeyStoreError(KeyStoreError::notAvailable); },
                    RandomSource::system());
            },
            firstRun, locked, {}, File::unchanged, false, true },
        { "no modes",
            [](StoreHarness &h) {
                PersistedState library = twoModeLibrary(h.clock.now());
                library.modes.clear();
                // The tabs come from a second library because this one's modes are already
                // cleared, and front() on an empty list is undefined.
                library.inbox.append(twoModeLibrary(h.clock.now()).modes.front().tabs);
                writeSealedState(library);
                return nullptr;
            },
            firstRun, noModes, {}, File::rewritten, true, false },
        { "unusable folder",
            [](StoreHarness &) {
                QDir().mkpath(QFileInfo(XdgPaths::applicationDataDirectory()).path());
                // A regular file now sits where the data folder belongs, so the folder cannot be
                // created and no state file can appear beneath it.
                QFile blocker(XdgPaths::applicationDataDirectory());
                blocker.open(QIODevice::WriteOnly);
                return nullptr;
            },
            firstRun, folderUnusable, folderUnusable, File::none, false, true },
        { "sync copy newer",
            [](StoreHarness &h) {
                h.preferences.setValue(PreferenceKeys::iCloudSyncEnabled, true);
                PersistedState local = twoModeLibrary(h.clock.now(), "Local");
                local.syncMetadata = SyncMetadata { 3, h.clock.now().addDays(-2), "THIS" };
                writeSealedState(local);
                PersistedState copy = twoModeLibrary(h.clock.now(), "Remote");
                // The copy wins on both counts: revision 7 against 3, and an hour old against two
                // days.
                copy.syncMetadata = SyncMetadata { 7, h.clock.now().addSecs(-3600), "OTHER" };
                writeSyncCopy(copy);
                return nullptr;
            },
            "Remote", {}, newerCopy, File::rewritten, true, false },
        { "sync copy older",
            [](StoreHarness &h) {
                h.preferences.setValue(PreferenceKeys::iCloudSyncEnabled, true);
                PersistedState local = twoModeLibrary(h.clock.now(), "Local");
                local.syncMetadata = SyncMetadata { 7, h.clock.now(), "THIS" };
                writeSealedState(local);
                PersistedState copy = twoModeLibrary(h.clock.now(), "Remote");
                // The copy loses on both counts, revision 6 against 7 and a day older, so Local
                // stays and no toast appears.
                copy.syncMetadata = SyncMetadata { 6, h.clock.now().addDays(-1), "OTHER" };
                writeSyncCopy(copy);
                return nullptr;
            },
            "Local", {}, {}, File::rewritten, true, false },
        { "sync copy without modes",
            [](StoreHarness &h) {
                h.preferences.setValue(PreferenceKeys::iCloudSyncEnabled, true);
                PersistedState copy = twoModeLibrary(h.clock.now(), "Remote");
                copy.modes.clear();
                // Revision 9 and a time one day ahead would win by stamp, yet a copy without modes
                // is passed over silently.
                copy.syncMetadata = SyncMetadata { 9, h.clock.now().addDays(1), "OTHER" };
                writeSyncCopy(copy);
                return nullptr;
            },
            firstRun, {}, {}, File::none, true, false },
        // A new machine: its fresh first-run library would outrank the copy by time.
        { "sync copy and no local file",
            [](StoreHarness &h) {
                h.preferences.setValue(PreferenceKeys::iCloudSyncEnabled, true);
                PersistedState copy = twoModeLibrary(h.clock.now(), "Remote");
                copy.syncMetadata = SyncMetadata { 1, h.clock.now().addYears(-1), "OTHER" };
                writeSyncCopy(copy);
                return nullptr;
            },
            "Remote", {}, newerCopy, File::none, true, false },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Rows share one home folder, so leftovers such as the file blocking the data folder must
        // go before the next row prepares its own.
        QDir(QuorvelTest::homeDirectory()).removeRecursively();
        QDir().mkpath(QuorvelTest::homeDirectory());
        StoreHarness harness;
        std::unique_ptr<StateRepository> repository = row.prepare(harness);
        const QByteArray before = stateBytes();
        auto store = harness.make(std::move(repository));
        store->bootstrap();

        EXPECT_EQ(store->state().modes.front().name, row.firstModeName);
        EXPECT_EQ(store->state().activeModeID, store->state().modes.front().id);
        // A library that could not be read is closed: start-up waits for a reading that succeeds.
        EXPECT_EQ(store->libraryIsClosed() ? store->closedLibraryText() : store->lastError(), row.message);
        EXPECT_EQ(store->toast(), row.toast);
        // Exactly one of the two holds: start-up has finished, or the library is closed.
        EXPECT_NE(store->libraryState().isBootstrapped(), store->libraryIsClosed());
        EXPECT_EQ(store->persistenceIsBlocked(), row.blocked);
        switch (row.file) {
        case File::none:
            EXPECT_FALSE(QFile::exists(stateFilePath()));
            EXPECT_FALSE(store->libraryState().hasPersistedLibrary());
            break;
        case File::unchanged:
            EXPECT_EQ(stateBytes(), before);
            break;
        case File::rewritten:
            EXPECT_NE(stateBytes(), before);
            EXPECT_TRUE(store->libraryState().hasPersistedLibrary());
            // Changed bytes only show that something was written; reading the file back shows it
            // was the library in memory.
            EXPECT_EQ(readStateFile().modes, store->state().modes);
            break;
        }
        QFile summaryFile(summaryFilePath());
        EXPECT_EQ(summaryFile.exists(), row.summary);
        if (row.summary && summaryFile.open(QIODevice::ReadOnly)) {
            const auto summary = WidgetSummary::fromJson(summaryFile.readAll());
            // ASSERT leaves the whole test, remaining rows included, because the next line
            // dereferences the optional.
            ASSERT_TRUE(summary);
            EXPECT_EQ(summary->activeModeName, row.firstModeName);
        }
        // The listener starts with the runtime, which waits for onboarding.
        EXPECT_FALSE(store->bridge().isListening());
        EXPECT_FALSE(QFile::exists(store->bridge().configurationFile()));
    }
}

// "No modes" keeps what the library held besides its modes: the inbox, history, snapshots and
// rules are the user's.
TEST(AppStoreStartup, ALibraryWithoutModesKeepsItsInbox)
{
    StoreHarness harness;
    PersistedState library = twoModeLibrary(harness.clock.now());
    // This copy is taken before the modes are cleared and keeps its tabs afterwards.
    const QList<BrowserTab> inbox = library.modes.front().tabs;
    library.inbox = inbox;
    library.modes.clear();
    writeSealedState(library);
    auto store = harness.bootstrapped();
    ASSERT_EQ(store->state().modes.size(), 1);
    EXPECT_EQ(store->state().inbox, inbox);
    EXPECT_EQ(readStateFile().inbox, inbox);
}

TEST(AppStoreStartup, AfterOnboardingTheRuntimeStartsWithTheListenerAndHotKeys)
{
    StoreHarness harness;
    // Must be set before the store starts; without it the table test above finds the listener
    // silent.
    harness.preferences.setValue(PreferenceKeys::onboardingVersion, qint64(2));
    writeSealedState(twoModeLibrary(harness.clock.now()));
    auto store = harness.bootstrapped();
    EXPECT_TRUE(store->bridge().isListening());
    EXPECT_TRUE(QFile::exists(store->bridge().configurationFile()));
    EXPECT_TRUE(store->automations().isRunning());
    // Once at activation and once for the start-up save.
    ASSERT_EQ(harness.hotKeys.registered.size(), 2);
    EXPECT_EQ(harness.hotKeys.registered.back(), store->state().modes);
}

TEST(AppStoreStartup, NothingIsSavedBeforeTheLoad)
{
    StoreHarness harness;
    writeSealedState(twoModeLibrary(harness.clock.now(), "Stored"));
    // Made but not bootstrapped, so the library on disk has not been loaded yet.
    auto store = harness.make();
    EXPECT_EQ(awaitedSaveRefusal(*store), StatePersistenceError::Kind::notLoadedYet);
    store->persist();
    // Waiting gives a wrongly accepted save time to reach the disk, where the next check would see
    // Stored replaced.
    store->waitForPendingSaves();
    EXPECT_EQ(readStateFile().modes.front().name, "Stored");
}
