// The installed program on a real X11 desktop (Xvfb and openbox), watched and driven from another
// client, beside a stand-in application that records how it was started.

#include "core/library/WidgetSummaryPublisher.h"
#include "model/Records.h"
#include "platform/AutostartEntry.h"
#include "platform/Clock.h"
#include "platform/XdgPaths.h"

#include "QStringPrinter.h"
#include "TestEnvironment.h"
#include "X11Session.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

using namespace Quorvel;
using QuorvelTest::X11Session;

namespace {

// The default bound leaves room for a loaded machine, where the program under ASan takes long to
// start and to draw.
bool waitFor(const std::function<bool()> &condition, int timeoutMs = 60000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(50);
    }
    return true;
}

class WidgetDesktopTest : public testing::Test {
protected:
    void SetUp() override { prepare(X11Session::WindowManager::openbox); }

    void prepare(X11Session::WindowManager windowManager)
    {
        session = X11Session::start(windowManager);
        if (!session)
            GTEST_SKIP() << "no Xvfb with openbox here";
        ASSERT_TRUE(QFile::copy(QuorvelTest::builtProgram(QStringLiteral("QuorvelWidgetExtension")), widgetPath()));
        ASSERT_TRUE(QFile::setPermissions(widgetPath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QFile stub(programs.filePath(QStringLiteral("Quorvel")));
        ASSERT_TRUE(stub.open(QIODevice::WriteOnly));
        stub.write("#!/bin/sh\nfor argument in \"$@\"; do printf '%s\\n' \"$argument\"; done >> '"
            + QFile::encodeName(callsPath()) + "'\n");
        stub.close();
        ASSERT_TRUE(stub.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }

    void TearDown() override
    {
        if (widget.state() != QProcess::NotRunning) {
            widget.kill();
            widget.waitForFinished(60000);
        }
        // The widget is ended by a signal at logout too: it must leave nothing in the temporary
        // directory that nobody would remove.
        EXPECT_EQ(QDir(temporary.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList());
    }

    QString widgetPath() const { return programs.filePath(QStringLiteral("QuorvelWidgetExtension")); }
    QString callsPath() const { return programs.filePath(QStringLiteral("calls")); }
    QString calls() const
    {
        return QFile::exists(callsPath()) ? QString::fromUtf8(QuorvelTest::readFile(callsPath())) : QString();
    }

    QProcessEnvironment widgetEnvironment() const
    {
        QProcessEnvironment environment = session->environment();
        environment.insert(QStringLiteral("TMPDIR"), temporary.path());
        environment.insert(QStringLiteral("LSAN_OPTIONS"),
            QStringLiteral("suppressions=") + QuorvelTest::sourceFile(QStringLiteral("lsan.supp"))
                + QStringLiteral(":print_suppressions=0"));
        return environment;
    }

    // Starts the widget and returns its window, once mapped.
    QString startWidget()
    {
        widget.setProcessEnvironment(widgetEnvironment());
        widget.setProcessChannelMode(QProcess::ForwardedChannels);
        widget.start(widgetPath(), {});
        if (!widget.waitForStarted(10000))
            return {};
        std::optional<QString> found;
        waitFor([&] {
            found = xdotool({ "search", "--onlyvisible", "--class", "QuorvelWidget" });
            return found && !found->trimmed().isEmpty();
        });
        return found ? found->trimmed().section(QLatin1Char('\n'), 0, 0) : QString();
    }

    std::optional<QString> xdotool(const QStringList &arguments) const
    {
        return session->run(QStringLiteral("xdotool"), arguments);
    }

    QString property(const QString &window, const QString &name) const
    {
        return session->run(QStringLiteral("xprop"), { "-id", window, name }).value_or(QString()).trimmed();
    }

    QRect geometry(const QString &window) const
    {
        const QString text = xdotool({ "getwindowgeometry", window }).value_or(QString());
        const QRegularExpressionMatch position = QRegularExpression(R"(Position: (-?\d+),(-?\d+))").match(text);
        const QRegularExpressionMatch size = QRegularExpression(R"(Geometry: (\d+)x(\d+))").match(text);
        if (!position.hasMatch() || !size.hasMatch())
            return {};
        return QRect(position.captured(1).toInt(), position.captured(2).toInt(), size.captured(1).toInt(),
            size.captured(2).toInt());
    }

    // Right-clicks the widget and waits for its menu (a second window of the program) to be up.
    bool openMenu(const QString &window)
    {
        if (!xdotool({ "mousemove", "--window", window, "80", "80", "click", "3" }))
            return false;
        return waitFor([&] {
            const std::optional<QString> windows = xdotool({ "search", "--onlyvisible", "--class", "QuorvelWidget" });
            return windows && windows->trimmed().split(QLatin1Char('\n')).size() > 1;
        });
    }

    std::optional<QString> grab(const QString &window) const
    {
        return session->run(QuorvelTest::builtProgram(QStringLiteral("quorvel_test_window_grab")), { window });
    }

    std::unique_ptr<X11Session> session;
    QTemporaryDir programs;
    QTemporaryDir temporary; // the widget's TMPDIR
    QProcess widget;
};

PersistedState libraryWithActiveMode(const QString &name, int tabs)
{
    PersistedState state;
    WorkMode mode;
    mode.id = QUuid::createUuid();
    mode.name = name;
    mode.symbol = QStringLiteral("briefcase");
    mode.tabs.resize(tabs);
    state.modes.append(mode);
    state.activeModeID = mode.id;
    return state;
}

} // namespace

TEST_F(WidgetDesktopTest, SitsOnTheDesktopAndATapOpensTheApplication)
{
    const QString window = startWidget();
    ASSERT_FALSE(window.isEmpty());

    // openbox keeps the states it supports; it has no STICKY and shows a window on every desktop
    // by its desktop number alone (the bare server below sees what the widget asked for).
    const QString state = property(window, "_NET_WM_STATE");
    for (const char *expected : { "_NET_WM_STATE_BELOW", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER" })
        EXPECT_TRUE(state.contains(QLatin1String(expected))) << qPrintable(state);
    EXPECT_TRUE(property(window, "_NET_WM_DESKTOP").endsWith(QLatin1String("= 4294967295")))
        << qPrintable(property(window, "_NET_WM_DESKTOP"));
    EXPECT_EQ(
        property(window, "_NET_WM_NAME"), QStringLiteral("_NET_WM_NAME(UTF8_STRING) = \"Текущий режим Quorvel\""));
    EXPECT_TRUE(property(window, "WM_CLASS").endsWith(QLatin1String("\"QuorvelWidget\"")))
        << qPrintable(property(window, "WM_CLASS"));
    const QString active = session->run("xprop", { "-root", "_NET_ACTIVE_WINDOW" }).value_or(QString());
    EXPECT_FALSE(active.contains(QStringLiteral("0x%1").arg(window.toULongLong(), 0, 16))) << qPrintable(active);
    EXPECT_TRUE(AutostartEntry::exists(QStringLiteral("quorvel-widget.desktop")));

    ASSERT_TRUE(xdotool({ "mousemove", "--window", window, "80", "80", "click", "1" }));
    ASSERT_TRUE(waitFor([&] { return !calls().isEmpty(); }));
    QThread::msleep(300);
    EXPECT_EQ(calls(), QStringLiteral("quorvel://continue\n"));

    // A drag moves the window and opens nothing. Past the drag distance the window manager takes
    // the move over; the pointer's steps before it has done so move nothing, so the pointer goes on
    // step by step until the window has followed it.
    const QRect before = geometry(window);
    ASSERT_TRUE(xdotool({ "mousemove", "--window", window, "40", "40", "mousedown", "1" }));
    ASSERT_TRUE(xdotool({ "mousemove_relative", "--", "15", "0" }));
    bool moved = false;
    for (int step = 0; step < 100 && !moved; ++step) {
        ASSERT_TRUE(xdotool({ "mousemove_relative", "--", "2", "1" }));
        moved = waitFor([&] { return geometry(window).topLeft() != before.topLeft(); }, 500);
    }
    ASSERT_TRUE(xdotool({ "mouseup", "1" }));
    ASSERT_TRUE(moved);
    QThread::msleep(300);
    EXPECT_EQ(calls(), QStringLiteral("quorvel://continue\n"));

    // A second start leaves at once, and successfully.
    QProcess second;
    second.setProcessEnvironment(widgetEnvironment());
    second.start(widgetPath(), {});
    ASSERT_TRUE(second.waitForFinished(20000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(widget.state(), QProcess::Running);
}

class WidgetBareServerTest : public WidgetDesktopTest {
protected:
    void SetUp() override { prepare(X11Session::WindowManager::none); }
};

TEST_F(WidgetBareServerTest, TheWindowAsksToBeStickyBelowAndOutOfTheTaskBar)
{
    const QString window = startWidget();
    ASSERT_FALSE(window.isEmpty());
    const QString state = property(window, "_NET_WM_STATE");
    for (const char *expected :
        { "_NET_WM_STATE_BELOW", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER", "_NET_WM_STATE_STICKY" })
        EXPECT_TRUE(state.contains(QLatin1String(expected))) << qPrintable(state);
    EXPECT_TRUE(property(window, "_NET_WM_DESKTOP").endsWith(QLatin1String("= 4294967295")))
        << qPrintable(property(window, "_NET_WM_DESKTOP"));
    EXPECT_TRUE(property(window, "WM_CLASS").endsWith(QLatin1String("\"QuorvelWidget\"")))
        << qPrintable(property(window, "WM_CLASS"));
}

TEST_F(WidgetDesktopTest, TheMenuResizesAndRemovesTheWidget)
{
    const QString window = startWidget();
    ASSERT_FALSE(window.isEmpty());
    EXPECT_EQ(geometry(window).size(), QSize(170, 170));

    // The menu holds the keyboard while it is open: down to "Средний".
    ASSERT_TRUE(openMenu(window));
    ASSERT_TRUE(xdotool({ "key", "Down", "Down", "Return" }));
    ASSERT_TRUE(waitFor([&] { return geometry(window).width() == 364; })) << geometry(window).width();
    EXPECT_EQ(geometry(window).height(), 170);

    ASSERT_TRUE(AutostartEntry::exists(QStringLiteral("quorvel-widget.desktop")));
    // Up from nothing selected lands on the last entry, "Убрать с рабочего стола".
    ASSERT_TRUE(openMenu(window));
    ASSERT_TRUE(xdotool({ "key", "Up", "Return" }));
    ASSERT_TRUE(widget.waitForFinished(20000));
    EXPECT_EQ(widget.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(widget.exitCode(), 0);
    EXPECT_FALSE(AutostartEntry::exists(QStringLiteral("quorvel-widget.desktop")));
    EXPECT_TRUE(calls().isEmpty());
}

TEST_F(WidgetDesktopTest, ANewSummaryIsDrawnAtOnce)
{
    const QString directory = XdgPaths::applicationDataDirectory();
    ASSERT_TRUE(XdgPaths::ensurePrivateDirectory(directory));
    WidgetSummaryPublisher::publish(
        libraryWithActiveMode(QStringLiteral("Почта"), 3), Clock::system().now(), directory);
    const QString window = startWidget();
    ASSERT_FALSE(window.isEmpty());
    std::optional<QString> before;
    // The first frame may still be on its way.
    QThread::msleep(500);
    ASSERT_TRUE(waitFor([&] { return (before = grab(window)).has_value(); }));

    WidgetSummaryPublisher::publish(
        libraryWithActiveMode(QStringLiteral("Разработка"), 9), Clock::system().now(), directory);
    // Drawn within a second when the machine is idle; the bound leaves room for a loaded one and is
    // still far below the quarter of an hour after which the timeline would be read anyway.
    EXPECT_TRUE(waitFor(
        [&] {
            const std::optional<QString> now = grab(window);
            return now && now != before;
        },
        30000));
}
