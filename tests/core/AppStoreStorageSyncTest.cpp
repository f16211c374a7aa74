#include "StorageHarness.h"

#include "core/library/LibraryExchange.h"
#include "core/library/SyncFolderTexts.h"
#include "model/LibraryTextBounds.h"
#include "storage/ICloudSyncError.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Quorvel;
using namespace QuorvelTest;

namespace {

const QString turnedOnText = QStringLiteral("Зашифрованная синхронизация через папку синхронизации включена");
const QString turnedOnWithCopyText
    = QStringLiteral("Синхронизация включена · загружена более новая версия из папки синхронизации");
const QString turnedOffText
    = QStringLiteral("Синхронизация через папку синхронизации отключена. Зашифрованный файл оставлен в ней.");
const QString synchronisedText = QStringLiteral("Конфигурация синхронизирована с папкой синхронизации");
const QString alreadySynchronisedText = QStringLiteral("Конфигурация уже синхронизирована");
const QString withoutModesText = QStringLiteral("Копия в папке синхронизации не содержит режимов и не загружена");

const QString alpha = QStringLiteral("Альфа"); // machine A's library
const QString beta = QStringLiteral("Бета"); // machine B's library
const QString unreadableCopy = QStringLiteral("(unreadable)");
// A name an older version let into the copy, and what a library keeps of it.
const QString tooLong = QString(modeNameLimit + 20, QChar(u'а'));
const QString tooLongCut = tooLong.left(modeNameLimit);
// Its name; its tab's title, the same text, is well within a title's limit.
const QString nameCut = QStringLiteral(" · Слишком длинные тексты сокращены: 1 текст");

// A saved its library at the clock's start and wrote it to the sync folder.
void startA(Machine &a)
{
    linkSyncFolder();
    a.repository().save(twoModeLibrary(a.clock.now(), alpha));
    QCoro::waitFor(a.start().exchange().setICloudSync(true));
    ASSERT_EQ(a.store->toast(), turnedOnText);
}

// B with a library it saved, its clock this far from A's.
void startB(Machine &b, qint64 secondsFromA)
{
    b.clock.setNow(ManualClock().now().addSecs(secondsFromA));
    b.repository().save(twoModeLibrary(b.clock.now(), beta));
    b.start();
}

void writeCopy(const PersistedState &library, const QByteArray &key = {})
{
    linkSyncFolder();
    if (key.isEmpty())
        EncryptedICloudSyncService().save(library, true);
    else
        EncryptedICloudSyncService(
            syncRoot(), [key](KeyAccess) { return key; }, RandomSource::system())
            .save(library, true);
}

// A copy newer than anything B has, its first mode named tooLong.
void writeCopyWithALongName(Machine &a)
{
    PersistedState copy = twoModeLibrary(a.clock.now(), tooLong);
    copy.syncMetadata = SyncMetadata { 9, a.clock.now().addDays(1), QStringLiteral("A") };
    writeCopy(copy);
}

QString copyFirstMode()
{
    try {
        const std::optional<PersistedState> copy = syncCopy();
        if (!copy)
            return {};
        return copy->modes.isEmpty() ? QString() : copy->modes.front().name;
    } catch (const ICloudSyncError &) {
        return unreadableCopy;
    }
}

} // namespace

// Two machines share the sync folder. Each row prepares A's copy and B's library, lets B act, and
// checks the message, B's library in memory and on disk, the copy, B's undo points (a copy taken
// over leaves none), B's hot keys and widget summary, and whether sync is on.
TEST(AppStoreStorageSync, TwoMachinesShareOneFolder)
{
    struct Row {
        const char *name;
        std::function<void(Machine &a, Machine &b)> arrange;
        std::function<void(AppStore &)> act;
        QString toast;
        bool isError;
        QString library; // B's first mode afterwards
        QString copy; // the copy's first mode; empty when it holds none
        int undoPoints;
        bool syncOn;
    };
    const auto turnOn = [](AppStore &store) { QCoro::waitFor(store.exchange().setICloudSync(true)); };
    const auto syncNow = [](AppStore &store) { QCoro::waitFor(store.exchange().syncICloudNow()); };
    const Row rows[] = {
        // Its first-run library is fresher than any copy, yet holds none of the user's work.
        { "B never saved turns sync on",
            [](Machine &a, Machine &b) {
                startA(a);
                b.clock.setNow(a.clock.now().addSecs(3600));
                b.start();
            },
            turnOn, turnedOnWithCopyText, false, alpha, alpha, 0, true },
        // B's clock is an hour behind: A's copy is later than the stamp B puts on its library now.
        { "B older turns sync on", [](Machine &a, Machine &b) { startA(a), startB(b, -3600); }, turnOn,
            turnedOnWithCopyText, false, alpha, alpha, 0, true },
        // B saved before A wrote its copy, and turns sync on after: B's library is stamped first,
        // so it outranks the copy and goes into the folder.
        { "B saved before the copy turns sync on after it",
            [](Machine &a, Machine &b) {
                startA(a);
                startB(b, -3600);
                b.clock.setNow(a.clock.now().addSecs(60));
            },
            turnOn, turnedOnText, false, beta, beta, 0, true },
        { "B newer turns sync on", [](Machine &a, Machine &b) { startA(a), startB(b, 3600); }, turnOn, turnedOnText,
            false, beta, beta, 0, true },
        { "B turns sync off and on again",
            [](Machine &, Machine &b) {
                linkSyncFolder();
                startB(b, 0);
                QCoro::waitFor(b.store->exchange().setICloudSync(true));
                QCoro::waitFor(b.store->exchange().setICloudSync(false));
                ASSERT_EQ(b.store->toast(), turnedOffText);
                ASSERT_FALSE(b.preferences.value(PreferenceKeys::iCloudSyncEnabled));
            },
            turnOn, turnedOnText, false, beta, beta, 0, true },
        // The copy's texts are cut as it is taken over; the copy itself keeps them until written.
        { "a newer copy with a name too long turns sync on",
            [](Machine &a, Machine &b) { writeCopyWithALongName(a), startB(b, 0); }, turnOn,
            turnedOnWithCopyText + nameCut, false, tooLongCut, tooLong, 0, true },
        { "sync now, a newer copy with a name too long",
            [](Machine &a, Machine &b) { writeCopyWithALongName(a), startB(b, 0); }, syncNow,
            SyncFolderTexts::newerCopyTakenOver() + nameCut, false, tooLongCut, tooLong, 0, false },
        { "no sync folder turns sync on", [](Machine &, Machine &b) { startB(b, 0); }, turnOn,
            ICloudSyncError(ICloudSyncError::Code::unavailable).description(), true, beta, {}, 0, false },
        { "a newer copy without modes",
            [](Machine &a, Machine &b) {
                PersistedState empty = twoModeLibrary(a.clock.now(), alpha);
                empty.modes.clear();
                empty.syncMetadata = SyncMetadata { 9, a.clock.now().addDays(1), QStringLiteral("A") };
                writeCopy(empty);
                startB(b, 0);
            },
            turnOn, withoutModesText, true, beta, {}, 0, false },
        { "a copy sealed with another key",
            [](Machine &a, Machine &b) {
                writeCopy(twoModeLibrary(a.clock.now(), alpha), QByteArray(32, 'q'));
                startB(b, 3600);
            },
            turnOn, ICloudSyncError(ICloudSyncError::Code::invalidArchive).description(), true, beta, unreadableCopy, 0,
            false },
        { "sync now, no copy",
            [](Machine &, Machine &b) {
                linkSyncFolder();
                startB(b, 0);
            },
            syncNow, synchronisedText, false, beta, beta, 0, false },
        // No folder reads as no copy: the library is saved here, then the copy's save fails.
        { "sync now, no sync folder", [](Machine &, Machine &b) { startB(b, 0); }, syncNow,
            ICloudSyncError(ICloudSyncError::Code::unavailable).description(), true, beta, {}, 0, false },
        { "sync now, copy older", [](Machine &a, Machine &b) { startA(a), startB(b, 3600); }, syncNow, synchronisedText,
            false, beta, beta, 0, false },
        { "sync now, copy newer", [](Machine &a, Machine &b) { startA(a), startB(b, -3600); }, syncNow,
            SyncFolderTexts::newerCopyTakenOver(), false, alpha, alpha, 0, false },
        { "sync now, B never saved",
            [](Machine &a, Machine &b) {
                startA(a);
                b.clock.setNow(a.clock.now().addSecs(3600));
                b.start();
            },
            syncNow, SyncFolderTexts::newerCopyTakenOver(), false, alpha, alpha, 0, false },
        { "sync now, the same",
            [](Machine &, Machine &b) {
                linkSyncFolder();
                startB(b, 0);
                QCoro::waitFor(b.store->exchange().setICloudSync(true));
            },
            syncNow, alreadySynchronisedText, false, beta, beta, 0, true },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        QDir(syncRoot()).removeRecursively();
        Machine a(QStringLiteral("A-") + row.name, 'a');
        Machine b(QStringLiteral("B-") + row.name, 'b');
        row.arrange(a, b);
        ASSERT_TRUE(b.store);
        AppStore &store = *b.store;
        const QString libraryBefore = store.state().modes.front().name;

        row.act(store);

        EXPECT_EQ(store.toast(), row.toast);
        EXPECT_EQ(store.lastError(), row.isError ? row.toast : QString());
        EXPECT_EQ(store.state().modes.front().name, row.library);
        ASSERT_TRUE(b.storedLibrary());
        EXPECT_EQ(b.storedLibrary()->modes.front().name, row.library);
        EXPECT_EQ(copyFirstMode(), row.copy);
        EXPECT_EQ(b.hotKeyModes().value(0), row.library);
        ASSERT_TRUE(b.widgetSummary());
        EXPECT_EQ(b.widgetSummary()->activeModeName, row.library);
        EXPECT_EQ(store.exchange().iCloudSyncEnabled(), row.syncOn);
        EXPECT_EQ(b.preferences.value(PreferenceKeys::iCloudSyncEnabled), row.syncOn);
        if (row.undoPoints > 0) {
            store.undo();
            EXPECT_EQ(store.state().modes.front().name, libraryBefore);
            EXPECT_EQ(b.storedLibrary()->modes.front().name, libraryBefore);
        }
        EXPECT_EQ(b.drainUndo(), std::max(row.undoPoints - 1, 0));
    }
}
