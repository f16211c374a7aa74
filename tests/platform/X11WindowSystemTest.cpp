#include "platform/X11WindowSystem.h"

#include "XvfbSession.h"

#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace Quorvel;
using namespace QuorvelTest;

namespace {

// Runs an X client tool on the test's display; its output, or nothing when it failed.
std::optional<QString> tool(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(process.readAllStandardOutput());
}

// An xmessage window standing in for a browser window: its class set afterwards, as a browser's
// would be, and a process id only when one is given (Xt programs set none themselves).
class FakeBrowserWindow {
public:
    FakeBrowserWindow(const QString &name, const QRect &geometry)
    {
        m_process.start(QStringLiteral("xmessage"),
            { QStringLiteral("-name"), name, QStringLiteral("-geometry"),
                QStringLiteral("%1x%2+%3+%4")
                    .arg(geometry.width())
                    .arg(geometry.height())
                    .arg(geometry.x())
                    .arg(geometry.y()),
                name });
        m_process.waitForStarted(30000);
        const std::optional<QString> found = tool(QStringLiteral("xdotool"),
            { QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
                QStringLiteral("--classname"), name });
        if (found)
            m_id = found->split(QLatin1Char('\n'), Qt::SkipEmptyParts).value(0).toUInt();
    }
    ~FakeBrowserWindow()
    {
        m_process.kill();
        m_process.waitForFinished(3000);
    }

    std::uint32_t id() const { return m_id; }
    QString idText() const { return QString::number(m_id); }

    bool setClass(const QString &instance, const QString &className)
    {
        return tool(QStringLiteral("xdotool"),
            { QStringLiteral("set_window"), QStringLiteral("--classname"), instance, QStringLiteral("--class"),
                className, idText() })
            .has_value();
    }
    bool setProcessID(qint64 pid)
    {
        return tool(QStringLiteral("xprop"),
            { QStringLiteral("-id"), idText(), QStringLiteral("-f"), QStringLiteral("_NET_WM_PID"),
                QStringLiteral("32c"), QStringLiteral("-set"), QStringLiteral("_NET_WM_PID"), QString::number(pid) })
            .has_value();
    }
    // Waits for the window manager's own answer: xdotool's --sync may return before it.
    bool activate() { return activateWindow(m_id); }

    // The client area (xwininfo) grown by the window manager's frame (_NET_FRAME_EXTENTS).
    QRect expectedFrame() const
    {
        const QString info = tool(QStringLiteral("xwininfo"), { QStringLiteral("-id"), idText() }).value_or(QString());
        const auto number = [&](const char *label) {
            const QRegularExpression pattern(QString::fromLatin1(label) + QStringLiteral(":\\s+(-?\\d+)"));
            return pattern.match(info).captured(1).toInt();
        };
        QRect frame(
            number("Absolute upper-left X"), number("Absolute upper-left Y"), number("Width"), number("Height"));
        const QString extents
            = tool(QStringLiteral("xprop"), { QStringLiteral("-id"), idText(), QStringLiteral("_NET_FRAME_EXTENTS") })
                  .value_or(QString());
        const QRegularExpressionMatch match
            = QRegularExpression(QStringLiteral("= (\\d+), (\\d+), (\\d+), (\\d+)")).match(extents);
        if (match.hasMatch())
            frame.adjust(-match.captured(1).toInt(), -match.captured(3).toInt(), match.captured(2).toInt(),
                match.captured(4).toInt());
        return frame;
    }

private:
    QProcess m_process;
    std::uint32_t m_id = 0;
};

} // namespace

TEST(X11WindowSystem, ReadsTheActiveWindowsClass)
{
    XvfbSession session;
    if (!session.isReady())
        GTEST_SKIP() << session.problem().toStdString();
    X11WindowSystem windows;
    ASSERT_TRUE(windows.isConnected());

    TestWindow browser("google-chrome", "Google-chrome");
    ASSERT_TRUE(browser.activate());
    EXPECT_EQ(windows.activeWindowClass(), (WindowClass { "google-chrome", "Google-chrome" }));

    TestWindow other("xterm", "XTerm");
    ASSERT_TRUE(other.activate());
    EXPECT_EQ(windows.activeWindowClass(), (WindowClass { "xterm", "XTerm" }));

    // A window without a class names nothing.
    TestWindow anonymous("", "");
    ASSERT_TRUE(anonymous.activate());
    const auto nameless = windows.activeWindowClass();
    EXPECT_TRUE(!nameless || (nameless->instance.isEmpty() && nameless->className.isEmpty()));
}

TEST(X11WindowSystem, FollowsTheFrontBrowserWindowAndItsActivation)
{
    XvfbSession session;
    if (!session.isReady())
        GTEST_SKIP() << session.problem().toStdString();
    X11WindowSystem windows;
    ASSERT_TRUE(windows.isConnected());

    FakeBrowserWindow browser(QStringLiteral("chromium"), QRect(200, 100, 900, 600));
    ASSERT_NE(browser.id(), 0u);
    ASSERT_TRUE(browser.setClass(QStringLiteral("chromium"), QStringLiteral("Chromium")));
    ASSERT_TRUE(browser.setProcessID(4242));
    ASSERT_TRUE(browser.activate());

    const std::optional<ClientWindow> active = windows.activeWindow();
    ASSERT_TRUE(active);
    EXPECT_EQ(active->id, browser.id());
    EXPECT_EQ(active->windowClass.className, QStringLiteral("Chromium"));
    EXPECT_EQ(active->processID, 4242);
    EXPECT_FALSE(active->isFullscreen);
    const std::optional<ClientWindow> front = windows.frontWindowOf(*active, QSize(420, 300));
    ASSERT_TRUE(front);
    EXPECT_EQ(front->id, browser.id());
    EXPECT_EQ(front->frame, browser.expectedFrame());
    // openbox draws a title bar: the frame is more than the client area.
    EXPECT_GT(front->frame.height(), 600);

    // Another program's window in front: the change is announced and that window is active. The
    // window manager may announce no active window on its way there: the first announcement is
    // not the last.
    QSignalSpy changed(&windows, &WindowSystem::activeWindowChanged);
    FakeBrowserWindow editor(QStringLiteral("editor"), QRect(50, 50, 500, 400));
    ASSERT_TRUE(editor.activate());
    const auto activeIs = [&](std::uint32_t id) {
        const std::optional<ClientWindow> active = windows.activeWindow();
        return active && active->id == id;
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return !changed.isEmpty(); }, 30000));
    EXPECT_TRUE(activeIs(editor.id()));
    // The browser is still the front window of its own program.
    EXPECT_EQ(windows.frontWindowOf(*active, QSize(420, 300))->id, browser.id());

    // Activating the browser again hands it the keyboard.
    windows.activate(browser.id());
    EXPECT_TRUE(QTest::qWaitFor([&] { return activeIs(browser.id()); }, 30000));

    // Moving it changes no active window or stacking, yet is announced, and its new frame read.
    EXPECT_TRUE(windows.reportsWindowFrames());
    QSignalSpy framesChanged(&windows, &WindowSystem::windowFramesChanged);
    ASSERT_TRUE(tool(QStringLiteral("xdotool"),
        { QStringLiteral("windowmove"), QStringLiteral("--sync"), browser.idText(), QStringLiteral("300"),
            QStringLiteral("150") }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !framesChanged.isEmpty(); }, 30000));
    EXPECT_EQ(windows.frontWindowOf(*active, QSize(420, 300))->frame, browser.expectedFrame());
}

TEST(X11WindowSystem, AWindowWithoutAProcessIDIsKnownByItsClass)
{
    XvfbSession session;
    if (!session.isReady())
        GTEST_SKIP() << session.problem().toStdString();
    X11WindowSystem windows;
    FakeBrowserWindow small(QStringLiteral("small"), QRect(0, 0, 400, 250));
    FakeBrowserWindow large(QStringLiteral("large"), QRect(100, 100, 800, 500));
    ASSERT_TRUE(small.setClass(QStringLiteral("chromium"), QStringLiteral("Chromium")));
    ASSERT_TRUE(large.setClass(QStringLiteral("chromium"), QStringLiteral("Chromium")));
    ASSERT_TRUE(large.activate());
    ASSERT_TRUE(small.activate());

    const std::optional<ClientWindow> active = windows.activeWindow();
    ASSERT_TRUE(active);
    EXPECT_EQ(active->id, small.id());
    EXPECT_FALSE(active->processID);
    // The small window is in front but too small to follow; the large one behind it counts.
    const std::optional<ClientWindow> front = windows.frontWindowOf(*active, QSize(420, 300));
    ASSERT_TRUE(front);
    EXPECT_EQ(front->id, large.id());
    EXPECT_EQ(windows.stackedWindows().value(0).id, small.id());
}

TEST(X11WindowSystem, SeesFullScreenThePointerAndTheCompositor)
{
    XvfbSession session;
    if (!session.isReady())
        GTEST_SKIP() << session.problem().toStdString();
    X11WindowSystem windows;
    FakeBrowserWindow browser(QStringLiteral("chromium"), QRect(100, 100, 800, 500));
    ASSERT_TRUE(browser.activate());

    ASSERT_TRUE(tool(QStringLiteral("wmctrl"),
        { QStringLiteral("-i"), QStringLiteral("-r"), browser.idText(), QStringLiteral("-b"),
            QStringLiteral("add,fullscreen") }));
    // The state comes before the window manager has resized the window.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const std::optional<ClientWindow> active = windows.activeWindow();
            return active && active->isFullscreen && active->frame == QRect(0, 0, 1280, 800);
        },
        30000));

    // Pointer movements are reported while watched, and the pointer is where it was moved.
    windows.setPointerWatched(true);
    QSignalSpy moved(&windows, &WindowSystem::pointerMoved);
    ASSERT_TRUE(
        tool(QStringLiteral("xdotool"), { QStringLiteral("mousemove"), QStringLiteral("300"), QStringLiteral("400") }));
    ASSERT_TRUE(moved.wait(30000));
    EXPECT_EQ(windows.pointer(), (PointerState { QPoint(300, 400), false }));

    // A compositor that starts later, and stops, is announced each time.
    EXPECT_FALSE(windows.hasCompositor());
    QSignalSpy compositorChanged(&windows, &WindowSystem::compositorChanged);
    QProcess compositor;
    compositor.start(QStringLiteral("xcompmgr"), {});
    if (!compositor.waitForStarted(5000))
        GTEST_SKIP() << "xcompmgr is missing (scripts/setup.sh installs it)";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !compositorChanged.isEmpty(); }, 30000));
    EXPECT_TRUE(windows.hasCompositor());
    compositorChanged.clear();
    compositor.kill();
    compositor.waitForFinished(3000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !compositorChanged.isEmpty(); }, 30000));
    EXPECT_FALSE(windows.hasCompositor());
}

TEST(X11WindowSystem, KnowsNothingWithoutADisplayOrOnWayland)
{
    qunsetenv("DISPLAY");
    EXPECT_FALSE(X11WindowSystem().activeWindowClass());
    EXPECT_TRUE(X11WindowSystem().stackedWindows().isEmpty());
    EXPECT_FALSE(X11WindowSystem().pointer());

    XvfbSession session;
    if (!session.isReady())
        GTEST_SKIP() << session.problem().toStdString();
    qputenv("WAYLAND_DISPLAY", "wayland-0");
    X11WindowSystem onWayland;
    EXPECT_FALSE(onWayland.isConnected());
    EXPECT_FALSE(onWayland.activeWindow());
    qunsetenv("WAYLAND_DISPLAY");
    qputenv("XDG_SESSION_TYPE", "wayland");
    EXPECT_TRUE(WindowSystem::isWaylandSession());
    qunsetenv("XDG_SESSION_TYPE");
    EXPECT_FALSE(WindowSystem::isWaylandSession());
}
