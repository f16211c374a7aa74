/*
 * Tests how encryption keys are found, created and refused, from the stores up to the functions
 * that use them. A key request looks the item up first, checks its length, and only when the item
 * is absent and creation is allowed draws 32 random bytes and adds them. In-memory stores with
 * forced results and a fixed random source make each step fail on demand. The later tests use real
 * key files, then two stores layered so that keys in the earlier one are still found.
 */
#include "TestKeyStore.h"

#include "storage/KeyFileStore.h"
#include "storage/LayeredKeyStore.h"
#include "storage/StateKeychain.h"

#include "TestEnvironment.h"

#include "FileMode.h"

#include "ThrownCode.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Quorvel;
using QuorvelTest::counting;
using QuorvelTest::FixedRandomSource;
using QuorvelTest::MemoryKeyStore;
using QuorvelTest::modeOf;
using QuorvelTest::thrownCode;

namespace {

// A key is stored under its service and account, so changing any of these strings would leave
// existing keys unfindable. Only the sync key is marked as synchronised.
TEST(KeyItems, CarryTheirFixedServiceAndAccount)
{
    EXPECT_EQ(StateKeychain::item().service, "com.quorvel.app.state");
    EXPECT_EQ(StateKeychain::item().account, "delok-hphln-rjg-d8");
    EXPECT_FALSE(StateKeychain::item().synchronised);
    EXPECT_EQ(ICloudSynchronizableKey::item().service, "inw.rynljvv.eob.sesria-jnxg");
    EXPECT_EQ(ICloudSynchronizableKey::item().account, "muagvcvth-cjoi-bms-a0");
    EXPECT_TRUE(ICloudSynchronizableKey::item().synchronised);
}

TEST(StateKeychain, ReadingNeverCreatesAKey)
{
    MemoryKeyStore store;
    // Random bytes are ready, so the refusal comes from the access mode and not from a lack of
    // material for a key.
    FixedRandomSource random({ counting(32) });
    EXPECT_EQ(thrownCode<KeyStoreError>([&] { StateKeychain::key(store, random, KeyAccess::existingOnly); }),
        KeyStoreError::itemNotFound);
    EXPECT_EQ(store.additions, 0);
    EXPECT_TRUE(store.items.isEmpty());
}

TEST(StateKeychain, CreatesOnceThenReturnsTheStoredKey)
{
    MemoryKeyStore store;
    // The second value differs from the first, so a key generated again by mistake would be
    // noticed in the comparisons below.
    FixedRandomSource random({ counting(32), counting(32, 100) });
    const QByteArray first = StateKeychain::key(store, random, KeyAccess::createIfMissing);
    EXPECT_EQ(first, counting(32));
    EXPECT_EQ(StateKeychain::key(store, random, KeyAccess::createIfMissing), first);
    EXPECT_EQ(StateKeychain::key(store, random, KeyAccess::existingOnly), first);
    EXPECT_EQ(store.additions, 1);
}

TEST(StateKeychain, AConcurrentCreationResolvesToTheStoredKeyButFailsForTheSyncKey)
{
    const QByteArray winner = counting(32, 50);
    for (const bool syncKey : { false, true }) {
        SCOPED_TRACE(syncKey ? "sync key" : "state key");
        MemoryKeyStore store;
        const KeyItem item = syncKey ? ICloudSynchronizableKey::item() : StateKeychain::item();
        // Runs between the failed lookup and the add, as if another process had stored its key in
        // that gap. The add then meets a duplicate.
        store.beforeAdd = [&] { store.items.insert(MemoryKeyStore::name(item), winner); };
        FixedRandomSource random({ counting(32) });
        if (syncKey) {
            EXPECT_EQ(thrownCode<KeyStoreError>(
                          [&] { ICloudSynchronizableKey::key(store, random, KeyAccess::createIfMissing); }),
                KeyStoreError::duplicateItem);
        } else {
            // The state key is taken from the store after the collision, so the caller gets the
            // key that was really kept and not the one it had just generated.
            EXPECT_EQ(StateKeychain::key(store, random, KeyAccess::createIfMissing), winner);
        }
        // Whichever way the call ends, the key that was there first must survive.
        EXPECT_EQ(store.items.value(MemoryKeyStore::name(item)), winner);
    }
}

TEST(StateKeychain, EveryFailureIsItsOwnNonZeroError)
{
    using Lookup = KeyLookup::Status;
    using Addition = KeyAddition::Status;
    // An unset storedKey means no item, while an empty byte array is an item of length zero. The
    // first leads to creation, the second is an error of length. Unset lookup and addition leave
    // the store to behave normally.
    const struct {
        const char *name;
        std::optional<QByteArray> storedKey;
        std::optional<Lookup> lookup;
        std::optional<Addition> addition;
        bool randomWorks;
        KeyAccess access;
        KeyStoreError::Code expected;
    } cases[] = {
        { "16-byte item", QByteArray(16, 'k'), {}, {}, true, KeyAccess::createIfMissing,
            KeyStoreError::invalidItemLength },
        { "33-byte item", QByteArray(33, 'k'), {}, {}, true, KeyAccess::existingOnly,
            KeyStoreError::invalidItemLength },
        { "empty item", QByteArray(), {}, {}, true, KeyAccess::createIfMissing, KeyStoreError::invalidItemLength },
        { "store unavailable", {}, Lookup::unavailable, {}, true, KeyAccess::createIfMissing,
            KeyStoreError::notAvailable },
        { "prompt dismissed", {}, Lookup::cancelled, {}, true, KeyAccess::existingOnly, KeyStoreError::userCanceled },
        { "collection locked", {}, Lookup::locked, {}, true, KeyAccess::createIfMissing,
            KeyStoreError::interactionNotAllowed },
        { "store error", {}, Lookup::error, {}, true, KeyAccess::createIfMissing, KeyStoreError::internalError },
        { "random source fails", {}, {}, {}, false, KeyAccess::createIfMissing, KeyStoreError::randomSourceFailed },
        { "unavailable on add", {}, {}, Addition::unavailable, true, KeyAccess::createIfMissing,
            KeyStoreError::notAvailable },
        { "new keyring prompt dismissed", {}, {}, Addition::cancelled, true, KeyAccess::createIfMissing,
            KeyStoreError::userCanceled },
        { "locked on add", {}, {}, Addition::locked, true, KeyAccess::createIfMissing,
            KeyStoreError::interactionNotAllowed },
        { "add fails", {}, {}, Addition::error, true, KeyAccess::createIfMissing, KeyStoreError::internalError },
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(each.name);
        // Both keys must report the same code for the same fault; they differ only when an add
        // finds a duplicate, which has its own test.
        for (const bool syncKey : { false, true }) {
            MemoryKeyStore store;
            const KeyItem item = syncKey ? ICloudSynchronizableKey::item() : StateKeychain::item();
            if (each.storedKey)
                store.items.insert(MemoryKeyStore::name(item), *each.storedKey);
            store.forcedLookup = each.lookup;
            store.forcedAddition = each.addition;
            // With no values to hand out, the random source fails on first use.
            FixedRandomSource random(each.randomWorks ? QList<QByteArray> { counting(32) } : QList<QByteArray> {});
            const std::optional<KeyStoreError::Code> code = thrownCode<KeyStoreError>([&] {
                syncKey ? ICloudSynchronizableKey::key(store, random, each.access)
                        : StateKeychain::key(store, random, each.access);
            });
            EXPECT_EQ(code, each.expected);
            // If nothing was thrown the code is absent and becomes 0 here, so this also catches a
            // failure that went unreported.
            EXPECT_NE(int(code.value_or(KeyStoreError::Code(0))), 0);
            // A wrong item is reported, never replaced.
            if (each.storedKey) {
                EXPECT_EQ(store.items.value(MemoryKeyStore::name(item)), *each.storedKey);
            }
        }
    }
}

// A refusal is told as what the user can do about it, never as the keyring's own English.
TEST(KeyStoreError, ARefusalSaysWhatToDoAndLeavesTheReasonToTheLog)
{
    // The refusals are a locked store, a dismissed prompt and a service that does not answer. A
    // missing key and an internal error are not, as the user has no such step to take.
    const struct {
        KeyStoreError::Code code;
        bool refusal;
        const char *begins;
    } cases[] = {
        { KeyStoreError::interactionNotAllowed, true, "Связка ключей заблокирована: разблокируйте её" },
        { KeyStoreError::userCanceled, true, "Запрос пароля связки ключей был отменён" },
        { KeyStoreError::notAvailable, true, "Служба связки ключей не запущена или не отвечает" },
        { KeyStoreError::itemNotFound, false, "Ключ шифрования Quorvel не найден" },
        { KeyStoreError::internalError, false, "Ошибка хранилища ключей" },
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(int(each.code));
        const KeyStoreError error(each.code, QStringLiteral("Cannot create an item in a locked collection"));
        EXPECT_EQ(error.isRefusal(), each.refusal);
        EXPECT_TRUE(error.description().startsWith(QString::fromUtf8(each.begins))) << qPrintable(error.description());
        if (each.refusal) {
            EXPECT_FALSE(error.description().contains(QStringLiteral("locked collection")));
        }
        // The keyring's own text must still be in what(), for refusals too, or the cause would be
        // lost.
        EXPECT_TRUE(QString::fromUtf8(error.what()).contains(QStringLiteral("locked collection")));
    }
}

TEST(KeyFileStore, KeepsEachItemInAnOwnerOnlyFileAndNeverOverwrites)
{
    const QString folder = QuorvelTest::homeDirectory() + QStringLiteral("/.local/share/Quorvel/keys");
    KeyFileStore store(folder);
    // The folder does not exist yet, and that counts as not found, not as an error.
    EXPECT_EQ(store.find(StateKeychain::item()).status, KeyLookup::Status::notFound);

    EXPECT_EQ(store.add(StateKeychain::item(), counting(32)).status, KeyAddition::Status::added);
    // Adding never replaces: the second secret has different bytes, and the lookup below must
    // still return the first.
    EXPECT_EQ(store.add(StateKeychain::item(), counting(32, 9)).status, KeyAddition::Status::duplicate);
    EXPECT_EQ(store.add(ICloudSynchronizableKey::item(), counting(32, 7)).status, KeyAddition::Status::added);

    const KeyLookup state = store.find(StateKeychain::item());
    EXPECT_EQ(state.status, KeyLookup::Status::found);
    EXPECT_EQ(state.secret, counting(32));
    EXPECT_EQ(store.find(ICloudSynchronizableKey::item()).secret, counting(32, 7));

    EXPECT_EQ(modeOf(folder), 0700u);
    EXPECT_EQ(modeOf(store.filePath(StateKeychain::item())), 0600u);
    // One file per item: the refused duplicate adds none, and neither item shares a file with the
    // other.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 2) << "no temporary files left behind";
}

TEST(KeyFileStore, AnUnreadableItemIsAnErrorNotAbsence)
{
    const QString folder = QuorvelTest::homeDirectory() + QStringLiteral("/keys");
    KeyFileStore store(folder);
    // A folder where the key file should be cannot be read as a file.
    ASSERT_TRUE(QDir().mkpath(store.filePath(StateKeychain::item())));
    // If this were reported as not found, the key request below would go on to create a new key in
    // place of one that may still exist.
    EXPECT_EQ(store.find(StateKeychain::item()).status, KeyLookup::Status::error);
    FixedRandomSource random({ counting(32) });
    EXPECT_EQ(thrownCode<KeyStoreError>([&] { StateKeychain::key(store, random, KeyAccess::createIfMissing); }),
        KeyStoreError::internalError);
}

TEST(StateKeychain, SessionKeyIsNotCreatedWhileASealedFileExists)
{
    // No session bus in the test environment: the session's store is the key-file store.
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    // This has to be the folder the application uses by itself, since the calls below take no
    // path.
    const QString folder = QuorvelTest::homeDirectory() + QStringLiteral("/.local/share/Quorvel");
    const QString draft = folder + QStringLiteral("/onboarding-draft-v2");
    const QString state = folder + QStringLiteral("/state-v1.json");
    ASSERT_TRUE(QDir().mkpath(folder));
    // The file is closed and flushed when the lambda returns, before the key code looks at it.
    const auto writeFile = [](const QString &path, const QByteArray &bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };

    // The 40 bytes after each magic are filler: the magic alone makes a file count as sealed, and
    // nothing is decrypted here.
    const struct {
        const char *name;
        std::function<void()> place;
        QString path;
    } blocking[] = {
        { "sealed draft", [&] { writeFile(draft, "QUORVELDRAFT1" + QByteArray(40, 'x')); }, draft },
        { "sealed state file", [&] { writeFile(state, "QUORVELSTATE1" + QByteArray(40, 'x')); }, state },
        // Something that cannot be read might be sealed (a folder stands in: root reads any file).
        { "unreadable draft", [&] { QDir().mkpath(draft); }, draft },
        { "unreadable state file", [&] { QDir().mkpath(state); }, state },
    };
    for (const auto &each : blocking) {
        SCOPED_TRACE(each.name);
        each.place();
        EXPECT_TRUE(StateKeychain::sealedFilesExist());
        EXPECT_EQ(thrownCode<KeyStoreError>([] { StateKeychain::key(KeyAccess::createIfMissing); }),
            KeyStoreError::itemNotFound);
        // Not even the key folder may appear, so the refusal comes before the store is asked to
        // add anything.
        EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/keys")));
        // Each row has to block on its own. A leftover file would block the rows after it and the
        // plain-file check, so a failed removal ends the test.
        ASSERT_TRUE(QFileInfo(each.path).isDir() ? QDir(each.path).removeRecursively() : QFile::remove(each.path));
    }

    // A plain, unsealed state file depends on no key.
    writeFile(state, "{}");
    EXPECT_FALSE(StateKeychain::sealedFilesExist());
    const QByteArray key = StateKeychain::key(KeyAccess::createIfMissing);
    EXPECT_EQ(key.size(), 32);
    // The second request may not create anything, so the key it returns must have been stored by
    // the first.
    EXPECT_EQ(StateKeychain::key(KeyAccess::existingOnly), key);
}

TEST(LayeredKeyStore, ReadsEarlierKeysButWritesOnlyTheNewStore)
{
    using Status = KeyLookup::Status;
    // The earlier store is asked only when the first one says the item is absent. A locked or
    // broken first store is reported even though the earlier one has the key. An unreadable
    // earlier store is an error, since a key may be there, but an unavailable one counts as having
    // none.
    const struct {
        const char *name;
        std::optional<Status> primary;
        std::optional<Status> earlier;
        bool earlierHasKey;
        Status expected;
    } cases[] = {
        { "neither has it", {}, {}, false, Status::notFound },
        { "only the earlier store has it", {}, {}, true, Status::found },
        { "primary locked", Status::unavailable, {}, true, Status::unavailable },
        { "primary broken", Status::error, {}, true, Status::error },
        { "earlier unreadable", {}, Status::error, false, Status::error },
        { "earlier unavailable", {}, Status::unavailable, false, Status::notFound },
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(each.name);
        auto primary = std::make_unique<MemoryKeyStore>();
        auto earlier = std::make_unique<MemoryKeyStore>();
        // The references are taken before ownership moves into the layered store. Moving a
        // unique_ptr leaves the object where it is, so they stay valid as long as the layered
        // store lives.
        MemoryKeyStore &primaryStore = *primary;
        MemoryKeyStore &earlierStore = *earlier;
        primaryStore.forcedLookup = each.primary;
        earlierStore.forcedLookup = each.earlier;
        if (each.earlierHasKey)
            earlierStore.items.insert(MemoryKeyStore::name(StateKeychain::item()), counting(32, 3));
        LayeredKeyStore layered(std::move(primary), std::move(earlier));
        const KeyLookup found = layered.find(StateKeychain::item());
        EXPECT_EQ(found.status, each.expected);
        if (each.expected == Status::found) {
            EXPECT_EQ(found.secret, counting(32, 3));
        }
    }

    auto primary = std::make_unique<MemoryKeyStore>();
    auto earlier = std::make_unique<MemoryKeyStore>();
    MemoryKeyStore &primaryStore = *primary;
    MemoryKeyStore &earlierStore = *earlier;
    LayeredKeyStore layered(std::move(primary), std::move(earlier));
    FixedRandomSource random({ counting(32) });
    // Neither store has the item, so a key is created, and the checks below show that it went to
    // the first store alone.
    EXPECT_EQ(StateKeychain::key(layered, random, KeyAccess::createIfMissing), counting(32));
    EXPECT_EQ(primaryStore.items.size(), 1);
    EXPECT_TRUE(earlierStore.items.isEmpty());
}

} // namespace
