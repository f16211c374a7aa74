// Runs only inside run-with-keyring.sh: a private session bus with a keyring daemon.

#include "../TestKeyStore.h"
#include "../ThrownCode.h"
#include "PrivateKeyring.h"

#include "platform/AtomicFile.h"
#include "platform/XdgPaths.h"
#include "storage/FileCoordinator.h"
#include "storage/KeyFileStore.h"
#include "storage/SecretServiceKeyStore.h"
#include "storage/SessionKeys.h"
#include "storage/StateKeychain.h"

#include <gtest/gtest.h>

#include <QFile>

#include <future>

using namespace Quorvel;
using QuorvelTest::counting;
using QuorvelTest::PrivateKeyring;

namespace {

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

std::optional<KeyStoreError::Code> stateKeyFailure(SecretServiceKeyStore &store)
{
    QuorvelTest::FixedRandomSource random({ counting(32) });
    return QuorvelTest::thrownCode<KeyStoreError>(
        [&] { StateKeychain::key(store, random, KeyAccess::createIfMissing); });
}

// The desktop locks the keyring while the program runs (the session was locked): the key is
// asked for through the keyring's unlock prompt, a dismissed prompt is a cancellation (never
// "not found", which would make a second key), and the password given later opens it again.
TEST(SecretServiceKeyStore, ALockedKeyringAsksThroughItsPromptAndADismissalIsACancellation)
{
    PrivateKeyring keyring;
    ASSERT_TRUE(keyring.isReady());
    SecretServiceKeyStore store;
    const KeyItem item = testItem("locked");
    ASSERT_EQ(store.add(item, counting(32)).status, KeyAddition::Status::added);
    ASSERT_TRUE(keyring.lockCollection());

    keyring.answerPrompts(PrivateKeyring::Answer::dismiss);
    EXPECT_EQ(store.find(item).status, KeyLookup::Status::cancelled);
    EXPECT_EQ(findOnWorker(store, item).status, KeyLookup::Status::cancelled);
    EXPECT_EQ(store.add(testItem("while locked"), counting(32)).status, KeyAddition::Status::cancelled);
    EXPECT_EQ(stateKeyFailure(store), KeyStoreError::userCanceled);
    EXPECT_EQ(keyring.prompts(), 4) << "one prompt for each ask";
    EXPECT_TRUE(keyring.isLocked());

    // The user types the password, taking their time, while the lookup waits on a worker.
    keyring.answerPrompts(PrivateKeyring::Answer::password, std::chrono::milliseconds(300));
    const KeyLookup found = findOnWorker(store, item);
    EXPECT_EQ(found.status, KeyLookup::Status::found);
    EXPECT_EQ(found.secret, counting(32));
    EXPECT_FALSE(keyring.isLocked());
    EXPECT_EQ(store.add(testItem("after unlocking"), counting(32)).status, KeyAddition::Status::added);
}

// The run's keys over the real keyring: a dismissed prompt stands (no second prompt on the next
// save) until the keys are asked for again, and a key once had outlives a later lock.
TEST(SecretServiceKeyStore, ARefusalStandsUntilAskedAgainAndAKeyHadStays)
{
    PrivateKeyring keyring;
    ASSERT_TRUE(keyring.isReady());
    SecretServiceKeyStore store;
    store.add(StateKeychain::item(), counting(32, 7));
    const QByteArray stored = store.find(StateKeychain::item()).secret;
    ASSERT_EQ(stored.size(), 32);
    ASSERT_TRUE(keyring.lockCollection());
    const int before = keyring.prompts();

    keyring.answerPrompts(PrivateKeyring::Answer::dismiss);
    for (int save = 0; save < 2; ++save) {
        EXPECT_EQ(QuorvelTest::thrownCode<KeyStoreError>([] { StateKeychain::key(KeyAccess::existingOnly); }),
            KeyStoreError::userCanceled);
    }
    EXPECT_EQ(keyring.prompts(), before + 1);

    keyring.answerPrompts(PrivateKeyring::Answer::password);
    SessionKeys::askAgain();
    EXPECT_EQ(StateKeychain::key(KeyAccess::existingOnly), stored);
    EXPECT_EQ(keyring.prompts(), before + 2);

    ASSERT_TRUE(keyring.lockCollection());
    SessionKeys::askAgain();
    EXPECT_EQ(StateKeychain::key(KeyAccess::existingOnly), stored);
    EXPECT_EQ(keyring.prompts(), before + 2);
    EXPECT_TRUE(keyring.unlock());
}

// Only under run-with-keyring.sh --without-login-keyring: a session with no keyring yet, where the
// first key asks the user for a new keyring's password.
TEST(SecretServiceFirstKeyring, ADismissedNewKeyringPromptIsACancellationAndAnAcceptedOneKeepsTheKey)
{
    PrivateKeyring keyring;
    ASSERT_TRUE(keyring.isReady());
    SecretServiceKeyStore store;
    keyring.answerPrompts(PrivateKeyring::Answer::dismiss);
    EXPECT_EQ(stateKeyFailure(store), KeyStoreError::userCanceled);
    EXPECT_EQ(keyring.prompts(), 1);
    EXPECT_EQ(store.find(StateKeychain::item()).status, KeyLookup::Status::notFound);

    keyring.answerPrompts(PrivateKeyring::Answer::password);
    QuorvelTest::FixedRandomSource random({ counting(32, 5) });
    EXPECT_EQ(StateKeychain::key(store, random, KeyAccess::createIfMissing), counting(32, 5));
    EXPECT_EQ(keyring.prompts(), 2);
    EXPECT_EQ(store.find(StateKeychain::item()).secret, counting(32, 5));
}

} // namespace
