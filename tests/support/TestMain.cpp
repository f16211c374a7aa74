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
#include <QThreadPool>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <optional>

#ifdef __SANITIZE_THREAD__
#include <dlfcn.h>
#include <sched.h>
#endif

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

// Every report of a run is printed (the program then exits with 66); Qt's own known reports are
// suppressed in the file named here, each with its reason.
extern "C" const char *__tsan_default_options()
{
    return "halt_on_error=0:second_deadlock_stack=1:suppressions=" QUORVEL_SOURCE_DIR "/tests/tsan.supp";
}

#ifdef __SANITIZE_THREAD__
// QProcess starts a program with clone(CLONE_VM | CLONE_VFORK): the child runs in this process's
// memory until it execs, and the sanitizer's bookkeeping that the child's calls change is this
// thread's. What they leave behind makes the sanitizer blind to every later lock of the thread, and
// each later hand-over through a mutex looks like a race. Under the sanitizer the child gets a copy
// of the memory instead; the parent still waits until it has exec'd, as with vfork.
extern "C" int clone(int (*function)(void *), void *stack, int flags, void *argument, ...) noexcept
{
    va_list rest;
    va_start(rest, argument);
    pid_t *parentTid = va_arg(rest, pid_t *);
    void *tls = va_arg(rest, void *);
    pid_t *childTid = va_arg(rest, pid_t *);
    va_end(rest);
    using Clone = int (*)(int (*)(void *), void *, int, void *, ...);
    static const auto next = reinterpret_cast<Clone>(dlsym(RTLD_NEXT, "clone"));
    if ((flags & CLONE_VM) && (flags & CLONE_VFORK))
        flags &= ~CLONE_VM;
    return next(function, stack, flags, argument, parentTid, tls, childTid);
}
#endif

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

// Points HOME and the XDG folders at root; false when root cannot be made.
bool isolateIn(const QTemporaryDir &root)
{
    if (!root.isValid())
        return false;
    const QByteArray path = root.path().toLocal8Bit();
    qputenv("HOME", path);
    qputenv("XDG_DATA_HOME", path + "/.local/share");
    qputenv("XDG_CONFIG_HOME", path + "/.config");
    qputenv("XDG_CACHE_HOME", path + "/.cache");
    qputenv("XDG_STATE_HOME", path + "/.local/state");
    qputenv("XDG_RUNTIME_DIR", path + "/runtime");
    const QString runtime = QString::fromLocal8Bit(path + "/runtime");
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return true;
}

QString temporaryHomeTemplate()
{
    return QDir::tempPath() + QStringLiteral("/quorvel-test-XXXXXX");
}

// Many cases may share one process (a whole program under CTest, a developer's run): each still
// starts from an empty home of its own, so preferences and files one case wrote never reach the
// next. Between cases the process's own home is back in place.
class FreshHomeForEachCase : public testing::EmptyTestEventListener {
public:
    explicit FreshHomeForEachCase(const QTemporaryDir &processHome)
        : m_processHome(processHome)
    {
    }

    void OnTestStart(const testing::TestInfo &) override
    {
        m_caseHome.emplace(temporaryHomeTemplate());
        if (!isolateIn(*m_caseHome)) {
            std::fprintf(stderr, "cannot create a temporary home folder\n");
            std::exit(2);
        }
    }

    void OnTestEnd(const testing::TestInfo &) override
    {
        // Calls queued while the case's objects went away are delivered now: a coroutine that the
        // teardown woke (a request failed because its bridge was destroyed) finishes and frees
        // itself instead of waiting for an event loop that never comes; one that nobody wakes still
        // shows as a leak. What the case handed to deleteLater() goes too, while its own home still
        // exists, rather than in the next case's event loop.
        for (int round = 0; round < 8; ++round) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        m_caseHome.reset();
        isolateIn(m_processHome);
    }

private:
    const QTemporaryDir &m_processHome;
    std::optional<QTemporaryDir> m_caseHome;
};

} // namespace

int main(int argc, char **argv)
{
    // Removed again when the program ends, listing the tests (CTest's discovery) included.
    QTemporaryDir home(temporaryHomeTemplate());
    if (!isolateIn(home))
        return 2;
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
#ifdef __SANITIZE_THREAD__
    // Two threads of the shared pool keep the pool's own lists in turns under a lock inside Qt, in
    // functions that have no names in the distribution's library to suppress them by: under the
    // sanitizer the shared pool runs one piece of work at a time, beside every other thread.
    QThreadPool::globalInstance()->setMaxThreadCount(1);
#endif
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new FreshHomeForEachCase(home));
    return RUN_ALL_TESTS();
}
