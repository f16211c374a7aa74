// Shared main() of every test program: isolates the process from the user's files, then runs
// GoogleTest inside a Qt application so that event loops, timers and sockets work.

#include <gtest/gtest.h>

#include <QCoreApplication>
#ifdef QUORVEL_TEST_GUI
#include <QApplication>
#endif
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>

// Sanitizer settings live in the program itself, so they hold however a test is started (CTest,
// a debugger, a wrapper script). Only sanitizer builds ask for them.
extern "C" const char *__asan_default_options()
{
    return "detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1";
}

extern "C" const char *__ubsan_default_options()
{
    return "print_stacktrace=1:halt_on_error=1";
}

// Allocations that third-party libraries keep for the life of the process.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig\n"
           "leak:libdbus-1\n"
           "leak:libglib-2.0\n"
           "leak:libgobject-2.0\n"
           "leak:libgio-2.0\n"
           "leak:libsecret-1\n";
}

namespace {

// Calls queued while a test's objects went away are delivered before the next test: a coroutine
// that the teardown woke (a request failed because its bridge was destroyed) finishes and frees
// itself instead of waiting for an event loop that never comes. One that nobody wakes still shows
// as a leak.
class DeliverQueuedCalls final : public testing::EmptyTestEventListener {
    void OnTestEnd(const testing::TestInfo &) override
    {
        for (int round = 0; round < 8; ++round)
            QCoreApplication::sendPostedEvents();
    }
};

} // namespace

int main(int argc, char **argv)
{
    // Removed again when the program ends, listing the tests (CTest's discovery) included.
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/quorvel-test-XXXXXX"));
    if (!home.isValid())
        return 2;
    const QByteArray root = home.path().toLocal8Bit();
    qputenv("HOME", root);
    qputenv("XDG_DATA_HOME", root + "/.local/share");
    qputenv("XDG_CONFIG_HOME", root + "/.config");
    qputenv("XDG_CACHE_HOME", root + "/.cache");
    qputenv("XDG_STATE_HOME", root + "/.local/state");
    qputenv("XDG_RUNTIME_DIR", root + "/runtime");
    QDir().mkpath(QString::fromLocal8Bit(root + "/runtime"));
    QFile::setPermissions(QString::fromLocal8Bit(root + "/runtime"),
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Nothing may reach the desktop's real session services (the keyring above all); a test that
    // needs a bus starts a private one and says so.
    if (!qEnvironmentVariableIsSet("QUORVEL_TEST_PRIVATE_BUS"))
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    // Without a bus address, libdbus and gio fall back to X11 autolaunch, which finds the
    // desktop's own bus or starts a stray one: with no display that fallback is gone too. A
    // developer who asks for a real platform plugin keeps the display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qunsetenv("DISPLAY");
        qunsetenv("WAYLAND_DISPLAY");
    }

#ifdef QUORVEL_TEST_GUI
    QApplication app(argc, argv);
#else
    QCoreApplication app(argc, argv);
#endif
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new DeliverQueuedCalls);
    return RUN_ALL_TESTS();
}
