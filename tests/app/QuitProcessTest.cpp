// Quitting the real Quorvel on a real X display while its keyring never answers.

#include "FakeNotificationServer.h"
#include "StoreHarness.h"
#include "X11Session.h"

#include "platform/ApplicationInstance.h"
#include "platform/InstanceLock.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

#include <atomic>

using namespace Quorvel;
using namespace QuorvelTest;

namespace {

// org.freedesktop.secrets that takes every call and never answers one, as a keyring waiting for a
// prompt nobody sees.
class SilentKeyring final : public QDBusVirtualObject {
public:
    bool handleMessage(const QDBusMessage &, const QDBusConnection &) override
    {
        ++calls;
        return true;
    }
    QString introspect(const QString &) const override { return QString(); }

    std::atomic<int> calls { 0 };
};

// A session bus of the test's own, which starts nothing on demand.
struct PrivateBus {
    QProcess daemon;
    QString address;

    PrivateBus()
    {
        daemon.start(QStringLiteral("dbus-daemon"),
            { QStringLiteral("--config-file=") + sourceFile(QStringLiteral("support/private-session-bus.conf")),
                QStringLiteral("--print-address=1"), QStringLiteral("--nofork") });
        if (daemon.waitForStarted() && waitUntil([&] { return daemon.canReadLine(); }, 30000))
            address = QString::fromUtf8(daemon.readLine()).trimmed();
    }
    ~PrivateBus()
    {
        QDBusConnection::disconnectFromBus(QStringLiteral("silent-keyring"));
        daemon.kill();
        daemon.waitForFinished();
    }
};

struct Started {
    QProcess process;

    Started(const QProcessEnvironment &environment)
    {
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start(builtProgram(QStringLiteral("Quorvel")), {});
    }
    ~Started()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
    }
};

// Still running, not merely unreaped: QProcess learns of an end only from its event loop.
bool isAlive(qint64 pid)
{
    const QByteArray stat = readFile(QStringLiteral("/proc/%1/stat").arg(pid));
    const qsizetype end = stat.lastIndexOf(')');
    return end >= 0 && stat.size() > end + 2 && stat.at(end + 2) != 'Z' && stat.at(end + 2) != 'X';
}

bool lockIsFree()
{
    InstanceLock lock(ApplicationInstance::lockPath());
    return lock.state() == InstanceLock::State::held;
}

} // namespace

TEST(Quit, WhileTheKeyringHoldsUpTheStartupReadTheInstanceIsFreedAtOnceAndTheProcessEnds)
{
    const std::unique_ptr<X11Session> desktop = X11Session::start();
    if (!desktop)
        GTEST_SKIP() << "Xvfb, openbox or xprop is missing";
    // Sealed while this process has no bus, so the key lies in the key files; the application,
    // offered a keyring, asks it first.
    writeSealedState(twoModeLibrary(QDateTime::currentDateTimeUtc()));

    PrivateBus bus;
    ASSERT_FALSE(bus.address.isEmpty());
    QDBusConnection connection = QDBusConnection::connectToBus(bus.address, QStringLiteral("silent-keyring"));
    SilentKeyring keyring;
    ASSERT_TRUE(connection.registerVirtualObject(
        QStringLiteral("/"), &keyring, QDBusConnection::VirtualObjectRegisterOption::SubPath));
    ASSERT_TRUE(connection.registerService(QStringLiteral("org.freedesktop.secrets")));

    QProcessEnvironment environment = desktop->environment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address);
    // libxkbcommon-x11 hands strndup a string without its end, which the interceptor reads on.
    environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("intercept_strndup=0"));
    environment.insert(QStringLiteral("LSAN_OPTIONS"),
        QStringLiteral("suppressions=") + sourceFile(QStringLiteral("lsan.supp"))
            + QStringLiteral(":print_suppressions=0"));

    Started first(environment);
    ASSERT_TRUE(waitUntil([] { return ApplicationInstance::send(QJsonObject {}, 1000); }, 60000));
    ASSERT_TRUE(waitUntil([&] { return keyring.calls.load() > 0; }, 60000)) << "the start-up read asks the keyring";

    // Ctrl+Q in the window, as the user quits; pressed again until it is taken, however long a
    // loaded machine takes to map and focus the window. The times count from the press taken.
    QElapsedTimer pressed;
    const bool freed = waitUntil(
        [&] {
            desktop->run(QStringLiteral("xdotool"),
                { QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                    QStringLiteral("Quorvel"), QStringLiteral("windowactivate"), QStringLiteral("--sync") });
            pressed.start();
            desktop->run(QStringLiteral("xdotool"), { QStringLiteral("key"), QStringLiteral("ctrl+q") });
            return waitUntil([] { return lockIsFree(); }, 2000);
        },
        60000);
    ASSERT_TRUE(freed);
    const qint64 freedAfter = pressed.elapsed();
    // Freed before the workers' wait ends, not by the process ending.
    EXPECT_LT(freedAfter, 5000);
    EXPECT_TRUE(isAlive(first.process.processId()));

    // A start meanwhile becomes the instance itself, without waiting for the one that leaves.
    Started second(environment);
    EXPECT_TRUE(waitUntil([] { return ApplicationInstance::send(QJsonObject {}, 1000); }, 60000));

    ASSERT_TRUE(first.process.state() == QProcess::NotRunning || first.process.waitForFinished(20000));
    EXPECT_LT(pressed.elapsed(), 10000);
    EXPECT_EQ(first.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.process.exitCode(), 0);
    EXPECT_EQ(second.process.state(), QProcess::Running);
}

// The library is read without the keyring (a plain file from an earlier version), but its first
// sealed save has to make a key, and the keyring never answers: quitting tells the user, outside
// the window that is gone, that the last change was not saved, and still ends in time.
TEST(Quit, ASaveTheKeyringHoldsUpIsAnnouncedByANotification)
{
    const std::unique_ptr<X11Session> desktop = X11Session::start();
    if (!desktop)
        GTEST_SKIP() << "Xvfb, openbox or xprop is missing";
    writePlainState(twoModeLibrary(QDateTime::currentDateTimeUtc()));
    markOnboardingDone();

    PrivateBus bus;
    ASSERT_FALSE(bus.address.isEmpty());
    QDBusConnection connection = QDBusConnection::connectToBus(bus.address, QStringLiteral("silent-keyring"));
    SilentKeyring keyring;
    ASSERT_TRUE(connection.registerVirtualObject(
        QStringLiteral("/"), &keyring, QDBusConnection::VirtualObjectRegisterOption::SubPath));
    ASSERT_TRUE(connection.registerService(QStringLiteral("org.freedesktop.secrets")));
    // The notification server takes the session bus of this process: the private one.
    const QByteArray ownBus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus.address.toUtf8());
    FakeNotificationServer notifications;
    if (ownBus.isNull())
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    else
        qputenv("DBUS_SESSION_BUS_ADDRESS", ownBus);
    ASSERT_TRUE(notifications.start());

    QProcessEnvironment environment = desktop->environment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address);
    environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("intercept_strndup=0"));
    environment.insert(QStringLiteral("LSAN_OPTIONS"),
        QStringLiteral("suppressions=") + sourceFile(QStringLiteral("lsan.supp"))
            + QStringLiteral(":print_suppressions=0"));

    Started first(environment);
    ASSERT_TRUE(waitUntil([] { return ApplicationInstance::send(QJsonObject {}, 1000); }, 60000));
    ASSERT_TRUE(waitUntil([&] { return keyring.calls.load() > 0; }, 60000)) << "the first save asks the keyring";

    QElapsedTimer pressed;
    const bool freed = waitUntil(
        [&] {
            desktop->run(QStringLiteral("xdotool"),
                { QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                    QStringLiteral("Quorvel"), QStringLiteral("windowactivate"), QStringLiteral("--sync") });
            pressed.start();
            desktop->run(QStringLiteral("xdotool"), { QStringLiteral("key"), QStringLiteral("ctrl+q") });
            return waitUntil([] { return lockIsFree(); }, 2000);
        },
        60000);
    ASSERT_TRUE(freed);

    const auto announced = [&] {
        for (const FakeNotificationServer::Notification &each : notifications.received()) {
            if (each.body == QStringLiteral("Последнее изменение не сохранено: хранилище ключей не ответило."))
                return true;
        }
        return false;
    };
    EXPECT_TRUE(waitUntil(announced, 20000));
    ASSERT_TRUE(waitUntil([&] { return first.process.state() == QProcess::NotRunning; }, 20000));
    EXPECT_LT(pressed.elapsed(), 10000);
    EXPECT_EQ(first.process.exitCode(), 0);
    // The plain file the save could not replace is still there, whole.
    EXPECT_EQ(readStateFile().modes.size(), 2);
}
