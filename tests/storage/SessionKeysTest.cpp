#include "storage/SessionKeys.h"

#include "TestEnvironment.h"
#include "ThrownCode.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSemaphore>
#include <QThread>

#include <atomic>

using namespace Quorvel;
using QuorvelTest::thrownCode;

namespace {

const QByteArray storedKey(32, 'k');

KeyItem itemNamed(const char *service)
{
    return { QString::fromLatin1(service), QStringLiteral("account"), false, QString() };
}

// Counts the keyring's asks and answers with what the case sets.
struct Keyring {
    std::atomic<int> asks = 0;
    std::function<QByteArray(KeyAccess)> answer;

    SessionKeys::Fetch fetch()
    {
        return [this](KeyAccess access) {
            ++asks;
            return answer(access);
        };
    }
};

TEST(SessionKeys, AKeyOnceHadIsNotAskedForAgain)
{
    Keyring keyring;
    keyring.answer = [](KeyAccess) { return storedKey; };
    const KeyItem item = itemNamed("had");
    for (int save = 0; save < 3; ++save)
        EXPECT_EQ(SessionKeys::key(item, KeyAccess::createIfMissing, keyring.fetch()), storedKey);
    EXPECT_EQ(keyring.asks, 1);
}

// A prompt the user cancelled, a keyring that stays locked or that fails is the answer for the
// run: the next save must not put up the prompt again.
TEST(SessionKeys, ARefusalIsTheAnswerForTheRestOfTheRun)
{
    for (const KeyStoreError::Code code :
        { KeyStoreError::notAvailable, KeyStoreError::internalError, KeyStoreError::invalidItemLength }) {
        SCOPED_TRACE(int(code));
        Keyring keyring;
        keyring.answer = [code](KeyAccess) -> QByteArray { throw KeyStoreError(code, QStringLiteral("dismissed")); };
        const KeyItem item = itemNamed(QByteArray::number(int(code)).constData());
        for (int save = 0; save < 3; ++save) {
            EXPECT_EQ(thrownCode<KeyStoreError>(
                          [&] { SessionKeys::key(item, KeyAccess::createIfMissing, keyring.fetch()); }),
                code);
        }
        EXPECT_EQ(keyring.asks, 1);
    }
}

// Reading never creates the key; the first save after it may, so "not there yet" is asked again.
TEST(SessionKeys, AMissingItemIsAskedForAgainUntilItIsThere)
{
    Keyring keyring;
    keyring.answer = [](KeyAccess access) -> QByteArray {
        if (access == KeyAccess::existingOnly)
            throw KeyStoreError(KeyStoreError::itemNotFound);
        return storedKey;
    };
    const KeyItem item = itemNamed("missing");
    EXPECT_EQ(thrownCode<KeyStoreError>([&] { SessionKeys::key(item, KeyAccess::existingOnly, keyring.fetch()); }),
        KeyStoreError::itemNotFound);
    EXPECT_EQ(SessionKeys::key(item, KeyAccess::createIfMissing, keyring.fetch()), storedKey);
    EXPECT_EQ(SessionKeys::key(item, KeyAccess::existingOnly, keyring.fetch()), storedKey);
    EXPECT_EQ(keyring.asks, 2);
}

TEST(SessionKeys, AnotherApplicationFolderStartsAfresh)
{
    Keyring keyring;
    keyring.answer = [](KeyAccess) { return storedKey; };
    const KeyItem item = itemNamed("folders");
    SessionKeys::key(item, KeyAccess::createIfMissing, keyring.fetch());
    qputenv("XDG_DATA_HOME", QFile::encodeName(QuorvelTest::homeDirectory() + QStringLiteral("/elsewhere")));
    SessionKeys::key(item, KeyAccess::createIfMissing, keyring.fetch());
    EXPECT_EQ(keyring.asks, 2);
}

// Two savers that need the key while the keyring shows its prompt get one prompt between them.
TEST(SessionKeys, CallersWaitingForTheSameAskShareItsAnswer)
{
    Keyring keyring;
    QSemaphore asking;
    QSemaphore answered;
    keyring.answer = [&](KeyAccess) {
        asking.release();
        answered.acquire();
        return storedKey;
    };
    const KeyItem item = itemNamed("shared");
    QByteArray first;
    QByteArray second;
    std::unique_ptr<QThread> one(
        QThread::create([&] { first = SessionKeys::key(item, KeyAccess::createIfMissing, keyring.fetch()); }));
    one->start();
    asking.acquire();
    std::unique_ptr<QThread> two(
        QThread::create([&] { second = SessionKeys::key(item, KeyAccess::createIfMissing, keyring.fetch()); }));
    two->start();
    answered.release();
    ASSERT_TRUE(one->wait(10000));
    ASSERT_TRUE(two->wait(10000));
    EXPECT_EQ(first, storedKey);
    EXPECT_EQ(second, storedKey);
    EXPECT_EQ(keyring.asks, 1);
}

} // namespace
