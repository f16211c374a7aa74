// Runs only inside run-with-keyring.sh: the watch against the real keyring daemon.
#include "PrivateKeyring.h"

#include "platform/KeyringWatch.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QSignalSpy>
#include <QTest>

using Quorvel::KeyringWatch;
using QuorvelTest::PrivateKeyring;

namespace {

// First in the program: once the process has reached the session bus, it stays connected.
TEST(KeyringWatch, WithoutASessionBusDoesNothing)
{
    const QByteArray address = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    {
        KeyringWatch watch;
        QSignalSpy changed(&watch, &KeyringWatch::changed);
        EXPECT_FALSE(watch.isWatching());
        QTest::qWait(50);
        EXPECT_EQ(changed.count(), 0);
    }
    qputenv("DBUS_SESSION_BUS_ADDRESS", address);
}

// What a user does in the keyring's own window, told as one change each.
TEST(KeyringWatch, TellsWhenTheKeyringIsLockedAndWhenItIsUnlocked)
{
    PrivateKeyring keyring;
    ASSERT_TRUE(keyring.isReady());
    KeyringWatch watch;
    ASSERT_TRUE(watch.isWatching());
    QSignalSpy changed(&watch, &KeyringWatch::changed);

    ASSERT_TRUE(keyring.lockCollection());
    EXPECT_TRUE(changed.wait(5000));
    QTest::qWait(100);
    EXPECT_EQ(changed.count(), 1);

    changed.clear();
    ASSERT_TRUE(keyring.unlock());
    EXPECT_TRUE(!changed.isEmpty() || changed.wait(5000));
    QTest::qWait(100);
    EXPECT_EQ(changed.count(), 1);
}

} // namespace

namespace {

// A keyring daemon that starts (or restarts) while the program runs may hold the keys now.
TEST(KeyringWatch, TellsWhenTheKeyringServiceStarts)
{
    KeyringWatch watch;
    QSignalSpy changed(&watch, &KeyringWatch::changed);
    QProcess daemon;
    daemon.start(QStringLiteral("gnome-keyring-daemon"),
        { QStringLiteral("--replace"), QStringLiteral("--daemonize"), QStringLiteral("--components=secrets") });
    ASSERT_TRUE(daemon.waitForFinished(10000));
    EXPECT_TRUE(changed.wait(10000));
}

} // namespace
