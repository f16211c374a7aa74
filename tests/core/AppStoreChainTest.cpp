/*
 * Checks what one `persist()` sets off: the library is compacted and given mode shortcuts and a
 * new sync revision, then it reaches the state file, the hot keys and the widget summary. Each
 * test puts its starting files or repository in place before the store is started, because
 * start-up already reads them and can report errors of its own. The tests then compare the store's
 * memory with what is on disk. They also cover saves that throw or are refused, a sync copy under
 * another key, and the depth of undo.
 */
#include "StoreHarness.h"

#include "core/connections/StoreConnections.h"
#include "model/WidgetSummary.h"
#include "platform/AtomicFile.h"
#include "storage/RandomSource.h"
#include "storage/StateKeychain.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

using namespace Quorvel;
using namespace QuorvelTest;

namespace {

// A write that throws and a save refused by a blocked store both end in this one text.
const QString unsaved = QStringLiteral("Изменения остались в памяти, но сохранить их не удалось.");

class ThrowingRepository final : public StateRepository {
public:
    // Nothing stored is not a failed load, so the store starts unblocked and goes on to try its
    // saves.
    std::optional<PersistedState> load() override { return std::nullopt; }
    void save(const PersistedState &) override
    {
        throw FileError(QStringLiteral("/nowhere"), QStringLiteral("disk full"));
    }
};

// 11 modes (the fourth archived), 501 events, 25 identical snapshots from today, a unique one 91
// days old at position 21 and another at 5, and an event that points at a snapshot compaction drops.
PersistedState busyLibrary(const QDateTime &now)
{
    PersistedState library = twoModeLibrary(now);
    library.modes.resize(1);
    for (int i = 1; i < 11; ++i) {
        WorkMode mode = library.modes.front();
        // The copies share the first mode's tabs, so each needs an id of its own.
        mode.id = QUuid::createUuid();
        mode.name = QStringLiteral("Режим %1").arg(i);
        mode.isArchived = i == 3;
        // Labels left empty show which ones the save hands out; the archived mode's own label must
        // come through untouched.
        mode.shortcut = mode.isArchived ? QStringLiteral("старый") : QString();
        library.modes.append(mode);
    }
    // Ids are always fresh, so repeated snapshots are alike only in mode, tabs and time.
    const auto snapshot = [&](const QString &url, const QDateTime &at) {
        Snapshot shot;
        shot.id = QUuid::createUuid();
        shot.modeID = library.modes.front().id;
        BrowserTab tab = library.modes.front().tabs.front();
        tab.url = url;
        shot.tabs.append(tab);
        shot.createdAt = at;
        return shot;
    };
    for (int i = 0; i < 25; ++i)
        library.snapshots.append(snapshot(QStringLiteral("https://same.example/"), now));
    // Replaced in place, so there are still 25; the insert below makes 26. Both odd ones are 91
    // days old and differ only in position: 5 is inside the first twenty, 21 is outside.
    library.snapshots[5] = snapshot(QStringLiteral("https://five.example/"), now.addDays(-91));
    library.snapshots.insert(21, snapshot(QStringLiteral("https://old.example/"), now.addDays(-91)));
    for (int i = 0; i < 501; ++i) {
        HistoryEvent event;
        event.id = QUuid::createUuid();
        event.title = QStringLiteral("Событие %1").arg(i);
        event.createdAt = now;
        library.history.append(event);
    }
    // Set only after the insert, which decides what stands at position 21.
    library.history[0].snapshotID = library.snapshots[21].id; // the old unique one: dropped
    library.history[1].snapshotID = library.snapshots[5].id; // among the newest twenty: kept
    return library;
}

} // namespace

TEST(AppStoreChain, OneEditRunsTheWholeChain)
{
    StoreHarness harness;
    harness.preferences.setValue(PreferenceKeys::onboardingVersion, qint64(2));
    writeSealedState(busyLibrary(harness.clock.now()));
    auto store = harness.bootstrapped();
    const QString device = store->syncDeviceID();
    // Taken after start-up, which may save and register hot keys itself, so the checks below count
    // this one save.
    const quint64 revision = store->state().syncMetadata->revision;
    const int registrations = harness.hotKeys.registered.size();

    // Less than one automation tick, so only this save happens.
    harness.clock.advance(std::chrono::seconds(10));
    store->persist();

    const PersistedState onDisk = readStateFile();
    EXPECT_EQ(onDisk.history.size(), 500);
    EXPECT_EQ(onDisk.snapshots.size(), 20); // the newest twenty; the old and the repeated ones go
    // The event stays and only its dangling link is cleared. As positions 0 and 1 still hold the
    // same events, the 501st was cut from the end.
    EXPECT_FALSE(onDisk.history[0].snapshotID);
    EXPECT_TRUE(onDisk.history[1].snapshotID);
    QStringList labels;
    for (const WorkMode &mode : onDisk.modes)
        labels.append(mode.shortcut);
    // The archived mode uses up no number: the fifth mode gets 4. Nine numbers serve ten live
    // modes, so the last gets a dash.
    EXPECT_EQ(labels,
        QStringList({ "Ctrl+Alt+1", "Ctrl+Alt+2", "Ctrl+Alt+3", "старый", "Ctrl+Alt+4", "Ctrl+Alt+5", "Ctrl+Alt+6",
            "Ctrl+Alt+7", "Ctrl+Alt+8", "Ctrl+Alt+9", "—" }));
    EXPECT_EQ(onDisk.syncMetadata->revision, revision + 1);
    EXPECT_EQ(onDisk.syncMetadata->deviceID, device);
    EXPECT_EQ(store->syncDeviceID(), device);
    EXPECT_EQ(harness.hotKeys.registered.size(), registrations + 1);
    EXPECT_EQ(harness.hotKeys.registered.back(), onDisk.modes);

    QFile summaryFile(summaryFilePath());
    ASSERT_TRUE(summaryFile.open(QIODevice::ReadOnly));
    const auto summary = WidgetSummary::fromJson(summaryFile.readAll());
    ASSERT_TRUE(summary);
    EXPECT_EQ(summary->activeModeID, onDisk.activeModeID);
    EXPECT_EQ(summary->activeTabCount, 1);
    // The clock moved ten seconds after start-up, so this time can only come from the save under
    // test.
    EXPECT_EQ(summary->updatedAt, harness.clock.now());
}

TEST(AppStoreChain, AFailedSaveKeepsTheChangeInMemoryAndWritesNothingElse)
{
    StoreHarness harness;
    auto store = harness.bootstrapped(std::make_unique<ThrowingRepository>());
    EXPECT_TRUE(store->lastError().isEmpty());
    // Removes any summary left by start-up, so that its absence at the end speaks for the failed
    // save.
    QFile::remove(summaryFilePath());
    store->persist();
    // The write may run on a worker, so its error is certain to be known only after this wait.
    store->waitForPendingSaves();
    EXPECT_EQ(store->lastError(), unsaved);
    EXPECT_EQ(store->toast(), unsaved);
    EXPECT_TRUE(store->state().syncMetadata); // stamped in memory all the same
    EXPECT_FALSE(QFile::exists(summaryFilePath()));
}

TEST(AppStoreChain, ABlockedStoreRefusesEverySave)
{
    StoreHarness harness;
    QDir().mkpath(XdgPaths::applicationDataDirectory());
    QFile garbage(stateFilePath());
    garbage.open(QIODevice::WriteOnly);
    // Starts with the mark of a sealed file, but what follows cannot be opened, which blocks the
    // store.
    garbage.write("QUORVELSTATE1 not really sealed");
    garbage.close();
    auto store = harness.bootstrapped();
    store->persist();
    // No wait is needed here: the refusal shows as soon as `persist()` returns.
    EXPECT_EQ(store->lastError(), unsaved);
    EXPECT_TRUE(awaitedSaveRefusal(*store));
    EXPECT_EQ(readFile(stateFilePath()), QByteArray("QUORVELSTATE1 not really sealed"));
}

// A sync copy that another machine sealed with its own key: the local save stands, and the user
// hears of it once, not at every save.
TEST(AppStoreChain, AForeignSyncCopyIsShownOnceAndTheLocalSaveStands)
{
    StoreHarness harness;
    harness.preferences.setValue(PreferenceKeys::iCloudSyncEnabled, true);
    QDir().mkpath(syncRoot());
    EncryptedICloudSyncService foreign(
        syncRoot(), [](KeyAccess) { return QByteArray(32, 'f'); }, RandomSource::system());
    foreign.save(twoModeLibrary(harness.clock.now(), "Чужое"), true);
    writeSealedState(twoModeLibrary(harness.clock.now(), "Своё"));

    auto store = harness.bootstrapped();
    const QString shown = store->lastError();
    EXPECT_FALSE(shown.isEmpty());
    EXPECT_EQ(store->toast(), shown);
    EXPECT_EQ(readStateFile().modes.front().name, "Своё");

    // Attached after start-up has shown the error, so only repeats would be counted.
    QSignalSpy errors(store.get(), &AppStore::lastErrorChanged);
    store->persist();
    store->persist();
    EXPECT_EQ(errors.count(), 0);
    EXPECT_EQ(readStateFile().syncMetadata->revision, store->state().syncMetadata->revision);
}

TEST(AppStoreChain, UndoGoesBackTwentyStepsAtMost)
{
    StoreHarness harness;
    auto store = harness.bootstrapped();
    for (int i = 0; i < 21; ++i) {
        store->checkpoint();
        // Even steps pick brave and odd ones firefox, so neighbouring checkpoints differ and an
        // undo too many or too few would end on another browser.
        store->browserConnections().selectDetectedBrowser(i % 2 ? BrowserKind::firefox : BrowserKind::brave);
    }
    int undone = 0;
    while (true) {
        store->undo();
        if (store->toast() == QStringLiteral("Нечего отменять"))
            break;
        EXPECT_EQ(store->toast(), QStringLiteral("Последнее действие отменено"));
        ++undone;
    }
    EXPECT_EQ(undone, 20);
    // Checkpoint k was taken before the k-th selection: the first (chrome) was dropped, so undo
    // ends at the second, taken with brave selected.
    EXPECT_EQ(store->state().selectedBrowser, BrowserKind::brave);
    EXPECT_EQ(readStateFile().selectedBrowser, BrowserKind::brave);
}
