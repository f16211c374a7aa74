#include "storage/SessionKeys.h"

#include "TestEnvironment.h"
#include "ThrownCode.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSemaphore>

#include <atomic>
#include <future>
#include <thread>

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

// A dismissed prompt, a keyring that stays locked, is not running or fails is the answer until the
// user acts: the next save must not put the prompt up again on its own, and after askAgain() the
// keyring is asked once more and a key it then gives stays.
TEST(SessionKeys, ARefusalStandsUntilAskedAgain)
{
    const struct {
        const char *name;
        KeyStoreError::Code code;
    } cases[] = {
        { "cancelled", KeyStoreError::userCanceled },
        { "locked", KeyStoreError::interactionNotAllowed },
        { "unavailable", KeyStoreError::notAvailable },
        { "refused with an error", KeyStoreError::internalError },
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(each.name);
        Keyring keyring;
        bool answers = false;
        keyring.answer = [&](KeyAccess) -> QByteArray {
            if (!answers)
                throw KeyStoreError(each.code, QStringLiteral("refused"));
            return storedKey;
        };
        const KeyItem item = itemNamed(each.name);
        for (int save = 0; save < 3; ++save) {
            EXPECT_EQ(
                thrownCode<KeyStoreError>([&] { SessionKeys::key(item, KeyAccess::createIfMissing, keyring.fetch()); }),
                each.code);
        }
        EXPECT_EQ(keyring.asks, 1);

        SessionKeys::askAgain();
        EXPECT_EQ(
            thrownCode<KeyStoreError>([&] { SessionKeys::key(item, KeyAccess::createIfMissing, keyring.fetch()); }),
            each.code)
            << "asked once more, refused once more";
        EXPECT_EQ(keyring.asks, 2);

        answers = true;
        SessionKeys::askAgain();
        EXPECT_EQ(SessionKeys::key(item, KeyAccess::createIfMissing, keyring.fetch()), storedKey);
        SessionKeys::askAgain();
        answers = false;
        EXPECT_EQ(SessionKeys::key(item, KeyAccess::createIfMissing, keyring.fetch()), storedKey) << "a key had stays";
        EXPECT_EQ(keyring.asks, 3);
    }
}

// "Повторить" comes from the interface thread, which must not wait while another thread's ask
// shows the keyring's prompt.
TEST(SessionKeys, AskingAgainDoesNotWaitForAPromptOnScreen)
{
    Keyring keyring;
    QSemaphore asking;
    QSemaphore answered;
    keyring.answer = [&](KeyAccess) -> QByteArray {
        asking.release();
        answered.acquire();
        throw KeyStoreError(KeyStoreError::userCanceled);
    };
    const KeyItem item = itemNamed("prompt on screen");
    std::thread saver([&] {
        thrownCode<KeyStoreError>([&] { SessionKeys::key(item, KeyAccess::createIfMissing, keyring.fetch()); });
    });
    asking.acquire();
    auto again = std::async(std::launch::async, [] { SessionKeys::askAgain(); });
    EXPECT_EQ(again.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    answered.release();
    saver.join();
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
    // Plain threads, joined: their results are read only after a join that ThreadSanitizer sees,
    // which QThread::wait() (inside a library built without it) is not.
    std::thread one([&] { first = SessionKeys::key(item, KeyAccess::createIfMissing, keyring.fetch()); });
    asking.acquire();
    std::thread two([&] { second = SessionKeys::key(item, KeyAccess::createIfMissing, keyring.fetch()); });
    answered.release();
    one.join();
    two.join();
    EXPECT_EQ(first, storedKey);
    EXPECT_EQ(second, storedKey);
    EXPECT_EQ(keyring.asks, 1);
}

} // namespace
