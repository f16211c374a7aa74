// A store of this process against a keyring daemon on a private bus: a change saved while the
// keyring is locked and its prompt cancelled is held, told once with "Повторить", and written as
// soon as the keyring is unlocked through the Secret Service.

#include "PrivateKeyring.h"
#include "StoreHarness.h"

#include "platform/KeyringWatch.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace Quorvel;
using namespace QuorvelTest;

TEST(KeyringDuringUse, AChangeTheKeyringRefusedIsWrittenOnceItIsUnlocked)
{
    // A folder no key of this process belongs to: the first save is the first ask.
    qputenv("XDG_DATA_HOME", QFile::encodeName(homeDirectory() + QStringLiteral("/during-use")));
    PrivateKeyring keyring;
    ASSERT_TRUE(keyring.isReady());
    ASSERT_TRUE(keyring.lockCollection());
    keyring.answerPrompts(PrivateKeyring::Answer::dismiss);
    const int before = keyring.prompts();

    StoreHarness harness;
    auto store = harness.bootstrapped(); // a first run: no file, nothing asked
    KeyringWatch watch;
    QObject::connect(&watch, &KeyringWatch::changed, store.get(), &AppStore::keyringChanged);
    const QString name = QStringLiteral("Изменение при заблокированной связке");
    store->checkpoint();
    store->changeState([&](PersistedState &library) { library.modes.front().name = name; });
    store->persist();
    store->waitForPendingSaves();
    EXPECT_TRUE(store->isSaveHeld());
    EXPECT_TRUE(store->lastErrorOffersRetry());
    EXPECT_FALSE(store->lastError().isEmpty());
    EXPECT_EQ(keyring.prompts(), before + 1) << "the user is asked once";
    EXPECT_FALSE(QFile::exists(stateFilePath()));

    keyring.answerPrompts(PrivateKeyring::Answer::password);
    ASSERT_TRUE(keyring.unlock());
    ASSERT_TRUE(waitUntil([&] { return !store->isSaveHeld(); }, 30000));
    store->waitForPendingSaves();
    EXPECT_TRUE(store->lastError().isEmpty()) << store->lastError().toStdString();
    EXPECT_EQ(readStateFile().modes.front().name, name);
}
