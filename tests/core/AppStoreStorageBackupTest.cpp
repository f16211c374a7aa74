#include "StorageHarness.h"
#include "core/library/LibraryExchange.h"
#include "core/library/LibraryState.h"

#include <gtest/gtest.h>

#include <QScopeGuard>
#include <QTest>

#include <ctime>
#include <functional>

using namespace Quorvel;
using namespace QuorvelTest;

namespace {

// A machine whose state file holds a library of two modes, the first named as given.
AppStore &startWithLibrary(Machine &machine, const QString &firstName = QStringLiteral("Работа"))
{
    machine.repository().save(twoModeLibrary(machine.clock.now(), firstName));
    return machine.start();
}

} // namespace

// Both exports seal the library before any panel: an empty passphrase never opens one. A sealed
// file lands where the panel said, under today's local date (the day differs from UTC's here).
TEST(AppStoreStorageBackup, ExportsSealBeforeThePanelUnderTheLocalDate)
{
    const QByteArray previousZone = qgetenv("TZ");
    qputenv("TZ", "QRV-14");
    tzset();
    const auto restoreZone = qScopeGuard([&] {
        qputenv("TZ", previousZone);
        tzset();
    });

    struct Row {
        const char *name;
        std::function<OwnedTask<bool>(AppStore &, QString)> run;
        QString suggestedName;
        QString savedText;
    };
    const Row rows[] = {
        { "backup", [](AppStore &store, QString passphrase) { return store.exchange().exportBackup(passphrase); },
            "Quorvel-2025-03-02.quorvelbackup", "Резервная копия сохранена: chosen.quorvelbackup" },
        { "configuration",
            [](AppStore &store, QString passphrase) { return store.exchange().exportConfiguration(passphrase); },
            "Quorvel-config-2025-03-02.quorvelbackup", "Конфигурация без истории сохранена: chosen.quorvelbackup" },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Machine machine(row.name);
        machine.clock.setNow(QDateTime(QDate(2025, 3, 1), QTime(12, 0), Qt::UTC));
        AppStore &store = startWithLibrary(machine);
        const QByteArray stateBefore = machine.stateBytes();
        const QString chosen = panelPath(QStringLiteral("chosen.quorvelbackup"));
        QFile::remove(chosen);
        machine.panels.answers = { chosen };

        EXPECT_FALSE(QCoro::waitFor(row.run(store, QString())));
        EXPECT_EQ(store.toast(), emptyPassphraseText);
        EXPECT_EQ(store.lastError(), emptyPassphraseText);
        EXPECT_TRUE(machine.panels.shownPanels.isEmpty());

        EXPECT_TRUE(QCoro::waitFor(row.run(store, QStringLiteral("пароль"))));
        ASSERT_EQ(machine.panels.shownPanels.size(), 1);
        EXPECT_EQ(machine.panels.shownPanels.front().suggestedName, row.suggestedName);
        EXPECT_EQ(store.toast(), row.savedText);
        const QByteArray written = readFile(chosen);
        EXPECT_TRUE(written.startsWith("QUORVEL2"));
        EXPECT_EQ(
            modeNames(EncryptedBackupService().restore(written, QStringLiteral("пароль"))), modeNames(store.state()));

        // Cancelled: no message at all.
        int messages = 0;
        QObject::connect(&store, &AppStore::toastChanged, [&] { ++messages; });
        QObject::connect(&store, &AppStore::lastErrorChanged, [&] { ++messages; });
        EXPECT_FALSE(QCoro::waitFor(row.run(store, QStringLiteral("пароль"))));
        EXPECT_EQ(machine.panels.shownPanels.size(), 2);
        EXPECT_EQ(messages, 0);
        EXPECT_EQ(machine.stateBytes(), stateBefore);
        EXPECT_EQ(machine.drainUndo(), 0);
    }
}

// The configuration carries what makes another machine work the same way, none of what was done
// here; the library in memory keeps it all.
TEST(AppStoreStorageBackup, ConfigurationLeavesOutInboxHistorySnapshotsAndClosedTabs)
{
    Machine machine("config");
    machine.repository().save(decodeLibrary(readFile(sourceFile("model/fixtures/full-library.json"))));
    AppStore &store = machine.start();
    const PersistedState before = store.state();
    ASSERT_FALSE(before.inbox.isEmpty());
    ASSERT_FALSE(before.history.isEmpty());
    ASSERT_FALSE(before.snapshots.isEmpty());
    ASSERT_FALSE(before.recentlyClosedTabs.isEmpty());
    machine.panels.answers = { panelPath(QStringLiteral("config.quorvelbackup")) };

    QCoro::waitFor(store.exchange().exportConfiguration(QStringLiteral("пароль")));

    const PersistedState exported = EncryptedBackupService().restore(
        readFile(panelPath(QStringLiteral("config.quorvelbackup"))), QStringLiteral("пароль"));
    EXPECT_TRUE(exported.inbox.isEmpty());
    EXPECT_TRUE(exported.history.isEmpty());
    EXPECT_TRUE(exported.snapshots.isEmpty());
    EXPECT_TRUE(exported.recentlyClosedTabs.isEmpty());
    PersistedState expected = before;
    expected.inbox.clear();
    expected.history.clear();
    expected.snapshots.clear();
    expected.recentlyClosedTabs.clear();
    EXPECT_TRUE(sameLibrary(exported, expected));
    EXPECT_TRUE(sameLibrary(store.state(), before));
    EXPECT_TRUE(sameLibrary(*machine.storedLibrary(), before));
}

TEST(AppStoreStorageBackup, ImportReplacesTheLibraryThroughTheSaveChainAndUndoReturns)
{
    Machine machine("import");
    AppStore &store = startWithLibrary(machine, QStringLiteral("Прежний"));
    const PersistedState previous = store.state();
    PersistedState backup = twoModeLibrary(machine.clock.now().addDays(-3), QStringLiteral("Из копии"));
    backup.activeModeID = backup.modes.back().id;
    backup.syncMetadata = SyncMetadata { 41, machine.clock.now().addDays(-3), QStringLiteral("OTHER") };
    machine.panels.answers = { writeBackupFile(QStringLiteral("old.quorvelbackup"), backup, QStringLiteral("пароль")) };
    machine.clock.setNow(machine.clock.now().addSecs(60));

    QCoro::waitFor(store.exchange().importBackup(std::nullopt, QStringLiteral("пароль")));

    EXPECT_EQ(store.toast(), QStringLiteral("Библиотека восстановлена из old.quorvelbackup"));
    EXPECT_TRUE(store.lastError().isEmpty());
    EXPECT_EQ(modeNames(store.state()), modeNames(backup));
    // Through the chain: new stamp, shortcut labels, hot keys and the widget summary follow it.
    const PersistedState stored = *machine.storedLibrary();
    EXPECT_TRUE(sameLibrary(stored, store.state()));
    ASSERT_TRUE(stored.syncMetadata);
    EXPECT_EQ(stored.syncMetadata->revision, 42u);
    EXPECT_EQ(stored.syncMetadata->modifiedAt, machine.clock.now());
    EXPECT_EQ(stored.modes.front().shortcut, QStringLiteral("Ctrl+Alt+1"));
    EXPECT_EQ(machine.hotKeyModes(), modeNames(backup));
    ASSERT_TRUE(machine.widgetSummary());
    EXPECT_EQ(machine.widgetSummary()->activeModeName, QStringLiteral("Чтение"));
    EXPECT_TRUE(store.libraryState().hasPersistedLibrary());

    store.undo();
    EXPECT_EQ(modeNames(store.state()), modeNames(previous));
    EXPECT_EQ(modeNames(*machine.storedLibrary()), modeNames(previous));
    EXPECT_EQ(machine.drainUndo(), 0);
}

// Nothing read, nothing changed: no message but the error's, no undo point, the state file as it
// was.
TEST(AppStoreStorageBackup, FailedImportsChangeNothing)
{
    struct Row {
        const char *name;
        std::function<std::optional<QString>()> file; // the panel's answer
        QString passphrase;
        QString message;
    };
    const PersistedState backup = twoModeLibrary(ManualClock().now(), QStringLiteral("Из копии"));
    const Row rows[] = {
        { "cancelled", [] { return std::nullopt; }, "пароль", {} },
        { "wrong passphrase",
            [&] { return writeBackupFile(QStringLiteral("a.quorvelbackup"), backup, QStringLiteral("другой")); },
            "пароль", wrongPassphraseText },
        { "damaged",
            [&] {
                const QString path
                    = writeBackupFile(QStringLiteral("b.quorvelbackup"), backup, QStringLiteral("пароль"));
                QByteArray bytes = readFile(path);
                bytes[bytes.size() - 5] = char(bytes[bytes.size() - 5] ^ 0x40);
                writeFile(path, bytes);
                return path;
            },
            "пароль", wrongPassphraseText },
        { "not a backup",
            [] {
                writeFile(panelPath(QStringLiteral("c.quorvelbackup")), "{\"modes\": []}");
                return panelPath(QStringLiteral("c.quorvelbackup"));
            },
            "пароль", wrongPassphraseText },
        // The panel comes first; the passphrase is judged when the file is opened.
        { "empty passphrase",
            [&] { return writeBackupFile(QStringLiteral("d.quorvelbackup"), backup, QStringLiteral("пароль")); }, "",
            emptyPassphraseText },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Machine machine(row.name);
        AppStore &store = startWithLibrary(machine);
        const PersistedState before = store.state();
        const QByteArray stateBefore = machine.stateBytes();
        machine.panels.answers = { row.file() };

        QCoro::waitFor(store.exchange().importBackup(std::nullopt, row.passphrase));

        EXPECT_EQ(machine.panels.shownPanels.size(), 1);
        EXPECT_EQ(store.toast(), row.message);
        EXPECT_EQ(store.lastError(), row.message);
        EXPECT_TRUE(sameLibrary(store.state(), before));
        EXPECT_EQ(machine.stateBytes(), stateBefore);
        EXPECT_FALSE(store.exchange().isRunningBackupAction());
        EXPECT_EQ(machine.drainUndo(), 0);
    }
}

// Key derivation takes long enough for the user to press another button: that call is ignored,
// and the running action finishes as it would have.
TEST(AppStoreStorageBackup, ACallWhileAnExportDerivesIsIgnored)
{
    Machine machine("busy");
    AppStore &store = startWithLibrary(machine);
    const QByteArray stateBefore = machine.stateBytes();
    machine.panels.answers = { panelPath(QStringLiteral("busy.quorvelbackup")),
        writeBackupFile(QStringLiteral("other.quorvelbackup"), twoModeLibrary(machine.clock.now(), "Чужая"),
            QStringLiteral("пароль")) };

    OwnedTask<bool> exporting = store.exchange().exportBackup(QStringLiteral("пароль"));
    ASSERT_TRUE(store.exchange().isRunningBackupAction());
    OwnedTask<> importing = store.exchange().importBackup(std::nullopt, QStringLiteral("пароль"));
    OwnedTask<bool> exportingAgain = store.exchange().exportConfiguration(QStringLiteral("пароль"));
    EXPECT_TRUE(importing.isReady());
    EXPECT_TRUE(exportingAgain.isReady());
    EXPECT_TRUE(machine.panels.shownPanels.isEmpty());

    QCoro::waitFor(exporting);
    ASSERT_EQ(machine.panels.shownPanels.size(), 1);
    EXPECT_EQ(machine.panels.shownPanels.front().kind, FilePanelSettings::Kind::save);
    EXPECT_EQ(store.toast(), QStringLiteral("Резервная копия сохранена: busy.quorvelbackup"));
    EXPECT_EQ(modeNames(store.state()).front(), QStringLiteral("Работа"));
    EXPECT_EQ(machine.stateBytes(), stateBefore);
    EXPECT_FALSE(store.exchange().isRunningBackupAction());
}

// After an unreadable state file nothing here may write it, not even the sync folder's
// take-over; a backup import is the way out, and saving works again after it.
TEST(AppStoreStorageBackup, OnlyABackupImportWritesOverAStateFileThatCouldNotBeRead)
{
    linkSyncFolder();
    PersistedState copy = twoModeLibrary(ManualClock().now(), QStringLiteral("Из папки"));
    copy.syncMetadata = SyncMetadata { 5, ManualClock().now(), QStringLiteral("OTHER") };
    EncryptedICloudSyncService().save(copy, true);

    Machine machine("blocked");
    machine.repository(QByteArray(32, 'z')).save(twoModeLibrary(machine.clock.now(), QStringLiteral("Недоступная")));
    const QByteArray unreadable = machine.stateBytes();
    AppStore &store = machine.start();
    ASSERT_TRUE(store.persistenceIsBlocked());

    QCoro::waitFor(store.exchange().setICloudSync(true));
    EXPECT_EQ(
        store.toast(), QStringLiteral("Синхронизация включена · загружена более новая версия из папки синхронизации"));
    EXPECT_EQ(modeNames(store.state()), modeNames(copy));
    EXPECT_TRUE(machine.hotKeyModes().isEmpty()) << "nothing of a closed library is registered";
    EXPECT_EQ(machine.stateBytes(), unreadable);
    QCoro::waitFor(store.exchange().syncICloudNow());
    EXPECT_EQ(store.toast(), QStringLiteral("Конфигурация уже синхронизирована"));
    EXPECT_EQ(machine.stateBytes(), unreadable);
    // The copy gone: synchronising writes a new one from memory, still not the state file.
    QFile::remove(EncryptedICloudSyncService().copyPath());
    QCoro::waitFor(store.exchange().syncICloudNow());
    EXPECT_EQ(store.toast(), QStringLiteral("Конфигурация синхронизирована с папкой синхронизации"));
    EXPECT_EQ(modeNames(*syncCopy()), modeNames(copy));
    EXPECT_EQ(machine.stateBytes(), unreadable);

    const PersistedState backup = twoModeLibrary(machine.clock.now(), QStringLiteral("Спасённая"));
    machine.panels.answers
        = { writeBackupFile(QStringLiteral("rescue.quorvelbackup"), backup, QStringLiteral("пароль")) };
    QCoro::waitFor(store.exchange().importBackup(std::nullopt, QStringLiteral("пароль")));
    EXPECT_EQ(store.toast(), QStringLiteral("Библиотека восстановлена из rescue.quorvelbackup"));
    EXPECT_FALSE(store.persistenceIsBlocked());
    EXPECT_EQ(modeNames(*machine.storedLibrary()), modeNames(backup));
    // The backup opened the library: start-up ends with it.
    EXPECT_FALSE(store.libraryIsClosed());
    EXPECT_TRUE(store.libraryState().isBootstrapped());
    EXPECT_EQ(machine.hotKeyModes(), modeNames(backup));

    // The folder's copy is newer than the backup, so it did not take the backup's library; undo
    // brings the copy's library back, which the folder takes, and the failure is no longer shown.
    EXPECT_FALSE(store.lastError().isEmpty());
    store.undo();
    store.waitForPendingSaves();
    EXPECT_TRUE(store.lastError().isEmpty());
    EXPECT_EQ(modeNames(*machine.storedLibrary()), modeNames(copy));
}

// The window may close while a key is derived: the worker finishes on its copies and the action
// ends without touching the store that is gone.
TEST(AppStoreStorageBackup, AStoreDestroyedWhileAKeyIsDerivedIsLeftAlone)
{
    Machine machine("closing");
    AppStore &store = startWithLibrary(machine);
    machine.panels.answers = { panelPath(QStringLiteral("late.quorvelbackup")) };

    // The key is derived only once the store is gone.
    HeldPool pool;
    OwnedTask<bool> exporting = store.exchange().exportBackup(QStringLiteral("пароль"));
    ASSERT_FALSE(exporting.isReady());
    machine.store.reset();
    pool.open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return exporting.isReady(); }));
    EXPECT_TRUE(exporting.wasAbandoned());

    EXPECT_TRUE(machine.panels.shownPanels.isEmpty());
    EXPECT_FALSE(QFile::exists(panelPath(QStringLiteral("late.quorvelbackup"))));
}
