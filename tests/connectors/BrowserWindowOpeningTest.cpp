#include "BrowserTestDoubles.h"

#include "connectors/BrowserWindowOpening.h"
#include "platform/Clock.h"
#include "platform/ProcessLauncher.h"
#include "platform/X11WindowSystem.h"

#include "TestEnvironment.h"
#include "XvfbSession.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>

using namespace Quorvel;
using namespace std::chrono_literals;

namespace BrowserWindowOpeningTest {

namespace {

bool waitFor(const std::function<bool()> &condition)
{
    return QTest::qWaitFor(condition, 30000);
}

// 0 while the file is not written.
qint64 pidIn(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().toLongLong() : 0;
}

// A fake browser: a shell script run for real, which notes its process id before doing as told
// (and the id of a program it leaves running in $CHILD).
struct FakeBrowser {
    QTemporaryDir folder;
    QString program;
    QString pidFile;
    QString childFile;

    explicit FakeBrowser(const QByteArray &body)
    {
        pidFile = folder.filePath(QStringLiteral("pid"));
        childFile = folder.filePath(QStringLiteral("child"));
        program = QuorvelTest::writeExecutable(folder.path(), QStringLiteral("chromium"),
            "CHILD='" + QFile::encodeName(childFile) + "'\necho $$ > '" + QFile::encodeName(pidFile) + "'\n" + body);
    }
    ~FakeBrowser()
    {
        for (const QString &file : { pidFile, childFile }) {
            if (const qint64 pid = pidIn(file); pid > 0)
                ::kill(pid_t(pid), SIGKILL);
        }
    }

    std::unique_ptr<BrowserWindowOpening> start(WindowSystem &windows, Clock &clock)
    {
        auto opening = std::make_unique<BrowserWindowOpening>(BrowserKind::chromium, windows, clock);
        opening->follow(ProcessLauncher::system().startFollowed(program, { QStringLiteral("--new-window") }), program);
        return opening;
    }
};

QString outcomeOf(const BrowserWindowOpening &opening)
{
    if (!opening.isDecided())
        return QStringLiteral("waiting");
    return opening.failure() ? opening.failure()->description() : QStringLiteral("opened");
}

} // namespace

// Where no window can be seen, the program's own end tells, and one still running after the
// short wait counts as opened.
TEST(BrowserWindowOpening, WithoutAWindowListTheProgramsEndDecides)
{
    const QByteArray longLine(1000, 'x');
    struct Row {
        const char *name;
        QByteArray body;
        QString outcome;
    };
    const Row rows[] = {
        { "exits 1 at once", "echo 'starting' >&2\necho 'Missing X server or $DISPLAY' >&2\necho >&2\nexit 1\n",
            QStringLiteral("Браузер закрылся, не открыв окно (код выхода 1): Missing X server or $DISPLAY.") },
        { "hands over to a running browser", "exit 0\n", QStringLiteral("opened") },
        { "crashes", "echo 'Trace/breakpoint trap' >&2\nkill -9 $$\n",
            QStringLiteral("Браузер аварийно завершился, не открыв окно: Trace/breakpoint trap.") },
        { "writes a very long line", "echo '" + longLine + "' >&2\nexit 2\n",
            QStringLiteral("Браузер закрылся, не открыв окно (код выхода 2): ")
                + QString(FollowedProcess::errorLineLimit - 1, u'x') + QChar(0x2026) + u'.' },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        ManualClock clock;
        FakeBrowser browser(row.body);
        auto opening = browser.start(WindowSystem::none(), clock);
        QSignalSpy decided(opening.get(), &BrowserWindowOpening::decided);
        ASSERT_TRUE(waitFor([&] { return opening->isDecided(); }));
        EXPECT_EQ(outcomeOf(*opening), row.outcome);
        clock.advance(BrowserWindowOpening::windowWait);
        EXPECT_EQ(decided.count(), 1);
    }

    ManualClock clock;
    FakeBrowser running("exec sleep 600\n");
    auto opening = running.start(WindowSystem::none(), clock);
    clock.advance(BrowserWindowOpening::runningWait - 1ms);
    EXPECT_EQ(outcomeOf(*opening), QStringLiteral("waiting"));
    clock.advance(1ms);
    EXPECT_EQ(outcomeOf(*opening), QStringLiteral("opened"));
    // Letting go of the opening leaves the browser running.
    opening.reset();
    ASSERT_TRUE(waitFor([&] { return pidIn(running.pidFile) > 0; }));
    QTest::qWait(0);
    EXPECT_EQ(::kill(pid_t(pidIn(running.pidFile)), 0), 0);
}

// On a desktop whose windows are listed, only a new window of the browser's class counts: a
// program that hands over and exits 0 has opened nothing yet, and a window after a failure
// changes nothing.
TEST(BrowserWindowOpening, OnX11ANewWindowOfTheBrowserDecides)
{
    QuorvelTest::XvfbSession session;
    if (!session.isReady())
        GTEST_SKIP() << session.problem().toStdString();
    X11WindowSystem windows;
    ASSERT_TRUE(windows.listsWindows());

    struct Row {
        const char *name;
        QByteArray body;
        QString outcome;
    };
    // The window a running browser opens is that browser's: it writes nothing to our pipe.
    const Row rows[] = {
        { "opens a window and stays", "exec xmessage -name chromium 'new window'\n", QStringLiteral("opened") },
        { "hands over and the window follows",
            "xmessage -name chromium 'handed over' 2>/dev/null &\necho $! > \"$CHILD\"\nexit 0\n",
            QStringLiteral("opened") },
        { "exits 0 without a window", "exit 0\n", QStringLiteral("Браузер не открыл окно за 20 секунд.") },
        { "opens a window of another program",
            "xmessage -name firefox 'not ours' 2>/dev/null &\necho $! > \"$CHILD\"\nexit 0\n",
            QStringLiteral("Браузер не открыл окно за 20 секунд.") },
    };
    const auto browserWindowListed = [&] {
        for (const ClientWindow &window : windows.stackedWindows()) {
            if (window.windowClass.instance == QStringLiteral("chromium"))
                return true;
        }
        return false;
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        {
            ManualClock clock;
            FakeBrowser browser(row.body);
            auto opening = browser.start(windows, clock);
            if (row.outcome == QStringLiteral("opened")) {
                ASSERT_TRUE(waitFor([&] { return opening->isDecided(); }));
            } else {
                // Whatever the program does first, only the window wait ends it.
                ASSERT_TRUE(waitFor([&] { return pidIn(browser.pidFile) > 0; }));
                EXPECT_FALSE(opening->isDecided());
                clock.advance(BrowserWindowOpening::windowWait);
            }
            EXPECT_EQ(outcomeOf(*opening), row.outcome);
        }
        // The next row starts once this row's window has left the list: the X server may give
        // the next program's window the very id of one just closed, which would then count as
        // shown before the start.
        ASSERT_TRUE(waitFor([&] { return !browserWindowListed(); }));
    }

    ManualClock clock;
    FakeBrowser failing("echo 'GPU process isn'\"'\"'t usable' >&2\nexit 1\n");
    auto opening = failing.start(windows, clock);
    QSignalSpy decided(opening.get(), &BrowserWindowOpening::decided);
    ASSERT_TRUE(waitFor([&] { return opening->isDecided(); }));
    const QString failure = outcomeOf(*opening);
    EXPECT_EQ(failure, QStringLiteral("Браузер закрылся, не открыв окно (код выхода 1): GPU process isn't usable."));
    QProcess late;
    late.start(
        QStringLiteral("xmessage"), { QStringLiteral("-name"), QStringLiteral("chromium"), QStringLiteral("late") });
    ASSERT_TRUE(waitFor(browserWindowListed));
    QTest::qWait(0);
    EXPECT_EQ(outcomeOf(*opening), failure);
    EXPECT_EQ(decided.count(), 1);
    late.kill();
    late.waitForFinished(3000);
}

namespace {

// A desktop whose browser windows are as the test says. A real X server gives a new window the id
// of one just closed only now and then, so this one does it on demand.
class ListedWindows final : public WindowSystem {
public:
    std::optional<WindowClass> activeWindowClass() override { return std::nullopt; }
    QList<ClientWindow> stackedWindows() override { return stack; }
    bool listsWindows() override { return true; }

    void show(QList<std::uint32_t> ids)
    {
        stack.clear();
        for (const std::uint32_t id : ids)
            stack.append({ id, { QStringLiteral("chromium"), QStringLiteral("Chromium") }, std::nullopt, {}, false });
        emit windowFramesChanged();
    }

    QList<ClientWindow> stack;
};

} // namespace

// A browser window that closes while the browser starts may leave its id to the window the
// browser opens: that window still counts as new, while one shown all along never does.
TEST(BrowserWindowOpening, ANewWindowCountsEvenUnderTheIdOfOneThatClosed)
{
    ListedWindows windows;
    windows.show({ 7, 8 });
    ManualClock clock;
    FakeBrowser browser("exec sleep 600\n");
    auto opening = browser.start(windows, clock);
    windows.show({ 8 });
    windows.show({ 8 });
    EXPECT_EQ(outcomeOf(*opening), QStringLiteral("waiting"));
    windows.show({ 7, 8 });
    EXPECT_EQ(outcomeOf(*opening), QStringLiteral("opened"));
}

} // namespace BrowserWindowOpeningTest

namespace BrowserWindowOpeningTest {
namespace {

// A browser we started outlives Quorvel. Its error output must not be a pipe that we read: once we
// quit, the browser's next line would end it (Chromium does not ignore SIGPIPE).
TEST(BrowserWindowOpening, TheBrowsersErrorOutputIsNoPipeThatDiesWithUs)
{
    FakeBrowser browser("if [ -p /dev/stderr ]; then echo pipe >&2; exit 3; fi\necho 'a file' >&2\nexit 4\n");
    std::unique_ptr<FollowedProcess> process
        = ProcessLauncher::system().startFollowed(browser.program, { QStringLiteral("--new-window") });
    ASSERT_TRUE(waitFor([&] { return process->end().has_value(); }));
    EXPECT_EQ(process->end()->exitStatus, 4);
    EXPECT_EQ(process->end()->lastErrorLine, QStringLiteral("a file")) << "its last line is still read";
}

} // namespace
} // namespace BrowserWindowOpeningTest
