/*
 * Checks the sealed copy of the library that is kept in a sync folder: when it may be written,
 * replaced, read or refused. Saving first looks at the copy already there and refuses if that copy
 * is newer or unreadable, unless the caller allows replacing. The key comes from a key store
 * through a callback, so the tests can remove, swap or lock it between calls. A new key must not
 * be made while a copy sealed with another one may exist.
 */
#include "SampleLibrary.h"
#include "TestKeyStore.h"

#include "model/ModelCodec.h"
#include "platform/AtomicFile.h"
#include "storage/EncryptedICloudSyncService.h"
#include "storage/FileCoordinator.h"
#include "storage/KeyFileStore.h"
#include "storage/LayeredKeyStore.h"

#include "TestEnvironment.h"

#include "FileMode.h"
#include "PlantedFiles.h"

#include "ThrownCode.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

using namespace Quorvel;
using QuorvelTest::canonical;
using QuorvelTest::MemoryKeyStore;
using QuorvelTest::modeOf;
using QuorvelTest::PeakMemoryGrowth;
using QuorvelTest::Planted;
using QuorvelTest::thrownCode;

namespace {

// The minute sets the time of the change, 10:minute, apart from the revision, so tests can make
// the two disagree about which state is newer.
PersistedState stampedLibrary(quint64 revision, int minute, const QString &marker = QStringLiteral("Работа"))
{
    PersistedState state = QuorvelTest::sampleLibrary(marker);
    state.syncMetadata = SyncMetadata { revision, QuorvelTest::at(10, minute), QStringLiteral("DEVICE") };
    return state;
}

// Order matters: service is built from root, and its callback reaches store through this, so both
// are declared before it and outlive it.
class SyncCopy : public testing::Test {
protected:
    QString root = QuorvelTest::homeDirectory() + QStringLiteral("/.local/share/QuorvelCloud");
    MemoryKeyStore store;
    EncryptedICloudSyncService service { root,
        [this](KeyAccess access) { return ICloudSynchronizableKey::key(store, RandomSource::system(), access); },
        RandomSource::system() };

    // Gives an empty array while the store has no sync key, so call it after a save has created
    // one.
    QByteArray syncKey() const { return store.items.value(MemoryKeyStore::name(ICloudSynchronizableKey::item())); }
    // A plain directory stands for the connected sync folder. ASSERT_TRUE needs a function
    // returning void and leaves just this helper, not the calling test.
    void linkRoot() { ASSERT_TRUE(QDir().mkpath(root)); }
    // Writes past the service, without sealing or locking, so that arbitrary bytes can stand where
    // the copy belongs.
    void writeCopy(const QByteArray &bytes)
    {
        QDir().mkpath(root + QStringLiteral("/Quorvel"));
        QFile file(service.copyPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
};

TEST_F(SyncCopy, WithoutTheSyncRootNothingIsWrittenOrCreated)
{
    EXPECT_EQ(EncryptedICloudSyncService().copyPath(), service.copyPath())
        << "default root is $XDG_DATA_HOME/QuorvelCloud";
    EXPECT_FALSE(service.isAvailable());
    EXPECT_FALSE(service.load().has_value());
    // Permission to replace does not help: a missing root is an error even then, and save must not
    // create it.
    EXPECT_EQ(thrownCode<ICloudSyncError>([&] { service.save(stampedLibrary(1, 0), true); }),
        ICloudSyncError::Code::unavailable);
    EXPECT_FALSE(QFileInfo::exists(root));
    // The root is checked before the key is asked for, so a save that cannot succeed leaves no new
    // key behind.
    EXPECT_EQ(store.additions, 0);
}

TEST_F(SyncCopy, SavesASealedCompactCopyAndLoadsItBack)
{
    linkRoot();
    const PersistedState library = stampedLibrary(3, 0);
    service.save(library, false);

    const QByteArray file = QuorvelTest::readFile(service.copyPath());
    EXPECT_EQ(file.first(14), QByteArray("QUORVELICLOUD1"));
    // The 14-byte magic is cut off first; what follows is an ordinary box with its nonce in front.
    const QByteArray plaintext = AesGcm::open(QByteArrayView(file).sliced(14), syncKey());
    EXPECT_EQ(file.size(), 14 + 12 + plaintext.size() + 16);
    EXPECT_EQ(plaintext, encodeLibrary(library, JsonFormat::compact));
    EXPECT_TRUE(QFileInfo::exists(service.lockPath())) << "writes are coordinated by the lock file beside the copy";
    EXPECT_EQ(modeOf(service.copyPath()), 0600u);
    EXPECT_EQ(modeOf(QFileInfo(service.copyPath()).absolutePath()), 0700u);

    const auto loaded = service.load();
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(canonical(*loaded), canonical(library));
}

TEST_F(SyncCopy, ANewerCopyIsNotReplacedUnlessAllowed)
{
    linkRoot();
    service.save(stampedLibrary(5, 30, QStringLiteral("Новее")), false);
    const QByteArray newer = QuorvelTest::readFile(service.copyPath());

    // The stored state has revision 5 at 10:30 and this one revision 9 at 10:00. It is refused, so
    // the time decides here and not the higher revision.
    EXPECT_EQ(thrownCode<ICloudSyncError>([&] { service.save(stampedLibrary(9, 0), false); }),
        ICloudSyncError::Code::remoteStateIsNewer);
    EXPECT_EQ(QuorvelTest::readFile(service.copyPath()), newer);

    service.save(stampedLibrary(9, 0, QStringLiteral("Заменено")), true);
    // The stored copy is now the one from 10:00, which is why the save at 10:01 below passes
    // without permission to replace.
    EXPECT_EQ(service.load()->modes[0].name, QStringLiteral("Заменено"));
    // An older or equal copy is simply replaced.
    service.save(stampedLibrary(9, 1, QStringLiteral("Позже")), false);
    EXPECT_EQ(service.load()->modes[0].name, QStringLiteral("Позже"));
}

TEST_F(SyncCopy, DamagedOrForeignCopiesAreInvalidAndBlockOrdinarySaves)
{
    linkRoot();
    service.save(stampedLibrary(1, 0), false);
    const QByteArray good = QuorvelTest::readFile(service.copyPath());
    const QByteArray key = syncKey();
    QByteArray tagChanged = good;
    tagChanged[tagChanged.size() - 1] = char(tagChanged.back() ^ 0x40);

    // An empty prepare leaves the store holding the right key, so in those cases the bytes of the
    // copy are at fault; in the others the copy is good and the key is wrong, absent or out of
    // reach.
    const struct {
        const char *name;
        QByteArray copy;
        std::function<void(MemoryKeyStore &)> prepare;
    } cases[] = {
        { "exactly the magic", "QUORVELICLOUD1", {} },
        { "magic and 27 bytes", good.first(14 + 27), {} },
        { "plain JSON, no magic", encodeLibrary(stampedLibrary(1, 0)), {} },
        { "damaged tag", tagChanged, {} },
        { "sealed by another device's key", good,
            [](MemoryKeyStore &s) {
                // 32 bytes are a valid key length, so this fails at the tag and not at the key
                // check.
                s.items[MemoryKeyStore::name(ICloudSynchronizableKey::item())] = QByteArray(32, 'z');
            } },
        { "no key on this device", good, [](MemoryKeyStore &s) { s.items.clear(); } },
        { "key store locked", good, [](MemoryKeyStore &s) { s.forcedLookup = KeyLookup::Status::unavailable; } },
        { "sealed garbage", EncryptedICloudSyncService::envelope().sealWithNonce("[]", key, QByteArray(12, 'n')), {} },
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(each.name);
        // Each case starts again from the right key and an answering store, because prepare may
        // have changed either in the case before.
        store.items = { { MemoryKeyStore::name(ICloudSynchronizableKey::item()), key } };
        store.forcedLookup.reset();
        if (each.prepare)
            each.prepare(store);
        writeCopy(each.copy);
        EXPECT_EQ(thrownCode<ICloudSyncError>([&] { service.load(); }), ICloudSyncError::Code::invalidArchive);
        // The state is stamped 10:59, later than the good copy's 10:00, so the refusal comes from
        // the unreadable copy and not from the comparison of times.
        EXPECT_EQ(thrownCode<ICloudSyncError>([&] { service.save(stampedLibrary(2, 59), false); }),
            ICloudSyncError::Code::invalidArchive);
        EXPECT_EQ(QuorvelTest::readFile(service.copyPath()), each.copy);
    }

    // Replacing is allowed to overwrite an unreadable copy.
    store.items = { { MemoryKeyStore::name(ICloudSynchronizableKey::item()), key } };
    store.forcedLookup.reset();
    service.save(stampedLibrary(2, 0, QStringLiteral("Новая копия")), true);
    EXPECT_EQ(service.load()->modes[0].name, QStringLiteral("Новая копия"));
}

TEST_F(SyncCopy, WhatTheSyncFolderHoldsInsteadOfACopyIsInvalidAndNotReadWhole)
{
    linkRoot();
    service.save(stampedLibrary(1, 0), false);
    // The link case needs a valid copy outside the sync folder; its refusal is then due to the
    // link itself and not to the content.
    const QString elsewhere = QuorvelTest::homeDirectory() + QStringLiteral("/good-copy");
    ASSERT_TRUE(QFile::copy(service.copyPath(), elsewhere));
    constexpr qint64 gibibyte = 1024 * 1024 * 1024;
    constexpr qint64 mebibyte = 1024 * 1024;

    const struct {
        const char *name;
        std::function<void()> plant;
    } cases[] = {
        { "a link to /dev/zero", [&] { QuorvelTest::plant(service.copyPath(), Planted::linkToDevZero); } },
        { "a link to a good copy: no final link is followed",
            [&] {
                // QFile::link does not replace an existing file, so the name has to be freed
                // first.
                QFile::remove(service.copyPath());
                ASSERT_TRUE(QFile::link(elsewhere, service.copyPath()));
            } },
        { "a pipe nobody writes to", [&] { QuorvelTest::plant(service.copyPath(), Planted::pipe); } },
        { "a 1 GiB sparse file after the magic",
            [&] { QuorvelTest::plant(service.copyPath(), Planted::sparseFile, gibibyte, "QUORVELICLOUD1"); } },
        { "just over 64 MiB after the magic",
            [&] {
                QuorvelTest::plant(service.copyPath(), Planted::sparseFile, EncryptedICloudSyncService::largestCopy + 1,
                    "QUORVELICLOUD1");
            } },
        { "60 MiB whose magic is wrong in its last byte",
            [&] { QuorvelTest::plant(service.copyPath(), Planted::sparseFile, 60 * mebibyte, "QUORVELICLOUDX"); } },
    };
    // The planted files need different checks: the link, pipe and device by file type, the two
    // large ones by size although their magic is right, and the 60 MiB one by its magic, since its
    // size is within the limit.
    for (const auto &each : cases) {
        SCOPED_TRACE(each.name);
        each.plant();
        // The replacing save and the load at the end of the previous round asked for the key, so
        // the count has to start again at zero.
        store.lookups = 0;
        // Measuring starts after planting and covers both the load and the refused save.
        const PeakMemoryGrowth memory;
        EXPECT_EQ(thrownCode<ICloudSyncError>([&] { service.load(); }), ICloudSyncError::Code::invalidArchive);
        EXPECT_EQ(thrownCode<ICloudSyncError>([&] { service.save(stampedLibrary(2, 0), false); }),
            ICloudSyncError::Code::invalidArchive);
        if (memory.measurable()) {
            // The smallest sparse file is 60 MiB, so reading any of them whole would go far beyond
            // 16 MiB.
            EXPECT_LT(memory.bytes(), 16 * mebibyte) << "the copy was read, not only looked at";
        }
        EXPECT_EQ(store.lookups, 0) << "no key is asked for a copy that is refused";

        // Replacing puts a real copy in its place, without waiting on a pipe.
        service.save(stampedLibrary(3, 0, QStringLiteral("Замена")), true);
        EXPECT_EQ(service.load()->modes[0].name, QStringLiteral("Замена"));
    }
}

TEST_F(SyncCopy, ASessionWithoutTheKeyringNeverSealsTheCopyWithANewKey)
{
    linkRoot();
    // The desktop session: the keyring first, the key files below it, as KeyStore::session() builds
    // them. The sync key lives only in the keyring.
    const QString keyFolder = QuorvelTest::homeDirectory() + QStringLiteral("/keys");
    auto keyringOwned = std::make_unique<MemoryKeyStore>();
    // Taken before the pointer is moved into desktop. The object itself stays where it is, so the
    // reference holds for as long as desktop lives.
    MemoryKeyStore &keyring = *keyringOwned;
    LayeredKeyStore desktop(std::move(keyringOwned), std::make_unique<KeyFileStore>(keyFolder));
    // A session without a keyring (a console login, a remote shell) has only the key files.
    KeyFileStore keyFilesOnly(keyFolder);

    KeyStore *session = &desktop;
    // The callback captures the session variable by reference, so pointing it at another store
    // below changes the keys that this same service sees.
    EncryptedICloudSyncService sync(
        root, [&](KeyAccess access) { return ICloudSynchronizableKey::key(*session, RandomSource::system(), access); },
        RandomSource::system());
    sync.save(stampedLibrary(1, 0, QStringLiteral("С рабочего стола")), false);
    // The first save had no copy to respect, so it created a key, and the layered store put it in
    // the keyring.
    ASSERT_EQ(keyring.items.size(), 1);
    const QByteArray sealed = QuorvelTest::readFile(sync.copyPath());

    session = &keyFilesOnly;
    // An ordinary save must read the existing copy first, and without its key that copy counts as
    // invalid.
    EXPECT_EQ(thrownCode<ICloudSyncError>([&] { sync.save(stampedLibrary(2, 0), false); }),
        ICloudSyncError::Code::invalidArchive);
    EXPECT_EQ(thrownCode<KeyStoreError>([&] { sync.save(stampedLibrary(2, 0), true); }), KeyStoreError::itemNotFound)
        << "replacing must not seal the copy with a key the keyring does not know";
    EXPECT_EQ(QuorvelTest::readFile(sync.copyPath()), sealed);
    // A key file made here would hold a key that cannot open the copy sealed on the desktop.
    EXPECT_FALSE(QFileInfo::exists(KeyFileStore(keyFolder).filePath(ICloudSynchronizableKey::item())));

    // Back with the keyring, the untouched copy still opens, so the refused saves cost nothing.
    session = &desktop;
    EXPECT_EQ(sync.load()->modes[0].name, QStringLiteral("С рабочего стола"));
}

TEST_F(SyncCopy, AFailedWriteIsThrownAndTheLockIsFreedAfterwards)
{
    linkRoot();
    // The copy's name is taken by a folder, so the rename into place fails. What cannot be read
    // might be a sealed copy, so the key must be there already.
    ASSERT_TRUE(QDir().mkpath(service.copyPath() + QStringLiteral("/occupied")));
    store.items[MemoryKeyStore::name(ICloudSynchronizableKey::item())] = QuorvelTest::counting(32);
    // The failure reaches the caller as a FileError and is not turned into an ICloudSyncError.
    EXPECT_THROW(service.save(stampedLibrary(1, 0), true), FileError);
    // Taking the lock is itself the check: the constructor throws if the failed save still holds
    // it, as the next test shows.
    const FileCoordinator free(service.lockPath(), 0);
}

TEST_F(SyncCopy, AHeldLockIsACoordinationError)
{
    linkRoot();
    // This save creates the folder in which the lock file lies; linkRoot makes only the root above
    // it.
    service.save(stampedLibrary(1, 0), false);
    const FileCoordinator held(service.lockPath());
    // The second attempt is refused although it comes from the same process, so holding the lock
    // does not let its owner take it twice.
    EXPECT_THROW(FileCoordinator(service.lockPath(), 0), FileError);
}

TEST(ICloudSyncError, TextsAndCodes)
{
    const struct {
        ICloudSyncError::Code code;
        int number;
        const char *text;
    } cases[] = {
        { ICloudSyncError::Code::unavailable, 0,
            "Папка синхронизации QuorvelCloud недоступна. Подключите её для этого пользователя." },
        { ICloudSyncError::Code::invalidArchive, 1,
            "Зашифрованная конфигурация в папке синхронизации повреждена или создана другим аккаунтом." },
        { ICloudSyncError::Code::remoteStateIsNewer, 2,
            "В папке синхронизации уже есть более новая конфигурация. Загрузите её перед повторной синхронизацией." },
    };
    for (const auto &each : cases) {
        EXPECT_EQ(int(each.code), each.number);
        // The texts are plain char literals, so they are decoded as UTF-8 explicitly before they
        // are compared.
        EXPECT_EQ(ICloudSyncError(each.code).description(), QString::fromUtf8(each.text));
    }
}

} // namespace
