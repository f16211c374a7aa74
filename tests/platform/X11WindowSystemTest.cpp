#include "platform/X11WindowSystem.h"

#include "XvfbSession.h"

#include <gtest/gtest.h>

using namespace Quorvel;
using namespace QuorvelTest;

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

TEST(X11WindowSystem, KnowsNothingWithoutADisplayOrOnWayland)
{
    qunsetenv("DISPLAY");
    EXPECT_FALSE(X11WindowSystem().activeWindowClass());

    XvfbSession session;
    if (!session.isReady())
        GTEST_SKIP() << session.problem().toStdString();
    qputenv("WAYLAND_DISPLAY", "wayland-0");
    X11WindowSystem onWayland;
    EXPECT_FALSE(onWayland.isConnected());
    qunsetenv("WAYLAND_DISPLAY");
    qputenv("XDG_SESSION_TYPE", "wayland");
    EXPECT_TRUE(WindowSystem::isWaylandSession());
    qunsetenv("XDG_SESSION_TYPE");
    EXPECT_FALSE(WindowSystem::isWaylandSession());
}
