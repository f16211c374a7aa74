// Runs only inside run-with-keyring.sh: a private session bus with an unlocked keyring daemon.
#include <libsecret/secret.h>

#include "../TestKeyStore.h"

#include "platform/AtomicFile.h"
#include "platform/XdgPaths.h"
#include "storage/FileCoordinator.h"
#include "storage/KeyFileStore.h"
#include "storage/SecretServiceKeyStore.h"
#include "storage/StateKeychain.h"

#include <gtest/gtest.h>

#include <QFile>

#include <future>

using namespace Quorvel;
using QuorvelTest::counting;

namespace {

// Locks every collection, as the desktop does when the session is locked. Unlocking again needs
// a password prompt, which a headless session cannot show, so this runs last.
void lockCollections()
{
    GError *error = nullptr;
    SecretService *service = secret_service_get_sync(SECRET_SERVICE_LOAD_COLLECTIONS, nullptr, &error);
    ASSERT_NE(service, nullptr);
    GList *collections = secret_service_get_collections(service);
    GList *changed = nullptr;
    const int count = secret_service_lock_sync(service, collections, nullptr, &changed, &error);
    EXPECT_GT(count, 0);
    if (error)
        g_error_free(error);
    g_list_free_full(changed, g_object_unref);
    g_list_free_full(collections, g_object_unref);
    g_object_unref(service);
}

KeyItem testItem(const char *account)
{
    return { QStringLiteral("com.quorvel.test"), QString::fromLatin1(account), false, QStringLiteral("test") };
}

// The lookup as start-up makes it: on a worker thread, while the main thread goes on.
KeyLookup findOnWorker(SecretServiceKeyStore &store, const KeyItem &item)
{
    return std::async(std::launch::async, [&] { return store.find(item); }).get();
}

TEST(SecretServiceKeyStore, IsChosenWhenTheBusOffersIt)
{
    EXPECT_TRUE(SecretServiceKeyStore::isOffered());
    const QByteArray key = StateKeychain::key(KeyAccess::createIfMissing);
    EXPECT_EQ(key.size(), 32);
    EXPECT_FALSE(QFile::exists(KeyFileStore::defaultDirectory())) << "no key file when the Secret Service is there";
    SecretServiceKeyStore store;
    EXPECT_EQ(store.find(StateKeychain::item()).secret, key);
}

TEST(SecretServiceKeyStore, FindsAddsAndNeverOverwrites)
{
    SecretServiceKeyStore store;
    const KeyItem item = testItem("adds");
    EXPECT_EQ(store.find(item).status, KeyLookup::Status::notFound);
    EXPECT_EQ(store.add(item, counting(32)).status, KeyAddition::Status::added);
    EXPECT_EQ(store.add(item, counting(32, 1)).status, KeyAddition::Status::duplicate);
    const KeyLookup found = store.find(item);
    EXPECT_EQ(found.status, KeyLookup::Status::found);
    EXPECT_EQ(found.secret, counting(32)) << "binary bytes survive, zero byte included";
    EXPECT_EQ(store.find(testItem("other account")).status, KeyLookup::Status::notFound);

    // A worker thread gets the same answers.
    EXPECT_EQ(findOnWorker(store, item).secret, counting(32));
    EXPECT_EQ(findOnWorker(store, testItem("other account")).status, KeyLookup::Status::notFound);
}

TEST(SecretServiceKeyStore, CreationWaitsForOtherProcessesCreatingKeys)
{
    const QString lock = XdgPaths::applicationDataDirectory() + QStringLiteral("/keys.lock");
    SecretServiceKeyStore impatient(lock, 0);
    const KeyItem item = testItem("serialised");
    {
        // Another of our processes is between its look and its store.
        ASSERT_TRUE(XdgPaths::ensurePrivateDirectory(XdgPaths::applicationDataDirectory()));
        const FileCoordinator otherCreator(lock);
        EXPECT_EQ(impatient.add(item, counting(32)).status, KeyAddition::Status::error);
        EXPECT_EQ(impatient.find(item).status, KeyLookup::Status::notFound);
    }
    EXPECT_EQ(impatient.add(item, counting(32)).status, KeyAddition::Status::added);
    EXPECT_EQ(SecretServiceKeyStore().find(item).secret, counting(32));
}

TEST(SecretServiceKeyStore, AKeyOfTheWrongLengthIsAnError)
{
    SecretServiceKeyStore store;
    ASSERT_EQ(store.add(ICloudSynchronizableKey::item(), QByteArray(16, 'k')).status, KeyAddition::Status::added);
    QuorvelTest::FixedRandomSource random({ counting(32) });
    try {
        ICloudSynchronizableKey::key(store, random, KeyAccess::createIfMissing);
        ADD_FAILURE() << "accepted a 16-byte key";
    } catch (const KeyStoreError &error) {
        EXPECT_EQ(error.code(), KeyStoreError::invalidItemLength);
    }
    EXPECT_EQ(store.find(ICloudSynchronizableKey::item()).secret, QByteArray(16, 'k'));
}

TEST(SecretServiceKeyStore, ALockedKeyringIsUnavailableNotAbsent)
{
    SecretServiceKeyStore store;
    const KeyItem item = testItem("locked");
    ASSERT_EQ(store.add(item, counting(32)).status, KeyAddition::Status::added);
    lockCollections();
    EXPECT_EQ(store.find(item).status, KeyLookup::Status::unavailable);
    EXPECT_EQ(findOnWorker(store, item).status, KeyLookup::Status::unavailable);
    EXPECT_NE(store.add(testItem("while locked"), counting(32)).status, KeyAddition::Status::added);
    QuorvelTest::FixedRandomSource random({ counting(32) });
    try {
        StateKeychain::key(store, random, KeyAccess::createIfMissing);
        ADD_FAILURE() << "a key came out of a locked keyring";
    } catch (const KeyStoreError &error) {
        EXPECT_EQ(error.code(), KeyStoreError::notAvailable);
    }
}

} // namespace
