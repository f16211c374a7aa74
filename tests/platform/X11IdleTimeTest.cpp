#include "platform/X11IdleTime.h"

#include "XvfbSession.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QTest>

using namespace Quorvel;
using namespace QuorvelTest;

namespace {

TEST(X11IdleTime, CountsFromTheLastInputInSeconds)
{
    XvfbSession session;
    if (!session.isReady())
        GTEST_SKIP() << session.problem().toStdString();
    X11IdleTime idle;
    ASSERT_TRUE(idle.isConnected());

    // The server counts in its own time; a short pause is the only way to see the count move.
    QTest::qWait(400);
    const double before = idle.idleSeconds();
    EXPECT_GE(before, 0.35);
    EXPECT_LT(before, 60.0);

    QElapsedTimer sinceBefore;
    sinceBefore.start();
    // The server counts the movement once it has read it, which may be after xdotool has left.
    // Without it the count would have gone on from before; with it, it started again.
    ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), { "mousemove", "40", "40" }), 0);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return idle.idleSeconds() + 0.25 < before + double(sinceBefore.elapsed()) / 1000; }, 30000));
}

TEST(X11IdleTime, ReadsZeroInAWaylandSessionAndWithoutADisplay)
{
    XvfbSession session;
    if (!session.isReady())
        GTEST_SKIP() << session.problem().toStdString();
    QTest::qWait(200);
    {
        // XWayland would answer here, but only for input sent to X programs.
        qputenv("XDG_SESSION_TYPE", "wayland");
        X11IdleTime idle;
        EXPECT_FALSE(idle.isConnected());
        EXPECT_EQ(idle.idleSeconds(), 0.0);
        qunsetenv("XDG_SESSION_TYPE");
    }
    {
        const QByteArray display = qgetenv("DISPLAY");
        qunsetenv("DISPLAY");
        X11IdleTime idle;
        EXPECT_EQ(idle.idleSeconds(), 0.0);
        qputenv("DISPLAY", display);
    }
    X11IdleTime idle;
    EXPECT_GT(idle.idleSeconds(), 0.0);
}

} // namespace
