#include "platform/BusIdleTime.h"

#include "FakeIdleMonitor.h"
#include "FakeScreenSaver.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

using namespace Quorvel;
using namespace QuorvelTest;

// This file's fixtures and cases, kept apart from the files a unity build compiles with it.
namespace BusIdleTimeTest {

// A reading answers at once with the monitor's last answer and asks again: the next reading has
// the new one. Readings meanwhile ask only once.
TEST(BusIdleTime, ReadsTheMonitorsIdleTimeWithoutWaiting)
{
    FakeIdleMonitor monitor;
    monitor.setIdleMilliseconds(125'500);
    ASSERT_TRUE(monitor.start());
    BusIdleTime idle;
    QSignalSpy answered(&idle, &BusIdleTime::answered);
    ASSERT_TRUE(answered.wait(5000));
    EXPECT_TRUE(idle.hasSource());
    EXPECT_EQ(monitor.questions(), 1) << "asked once on creation";

    EXPECT_DOUBLE_EQ(idle.idleSeconds(), 125.5);
    monitor.setIdleMilliseconds(2'000);
    EXPECT_DOUBLE_EQ(idle.idleSeconds(), 125.5) << "the answer asked for is not in yet";
    ASSERT_TRUE(answered.wait(5000));
    EXPECT_EQ(monitor.questions(), 2) << "one question at a time";
    EXPECT_DOUBLE_EQ(idle.idleSeconds(), 2.0);
}

// GNOME's monitor where there is one, else the freedesktop screensaver (KDE Plasma and others), its
// answer in milliseconds as KDE's gives it; a screensaver that refuses the question (KWin on
// Wayland) is no source.
TEST(BusIdleTime, TakesTheFirstSourceThatAnswers)
{
    struct Case {
        const char *name;
        bool monitor;
        bool screenSaver;
        bool screenSaverRefuses;
        bool hasSource;
        double seconds;
        int screenSaverQuestions;
    };
    const Case cases[] = {
        { "GNOME, which has both", true, true, false, true, 125.5, 0 },
        { "a screensaver only", false, true, false, true, 90.25, 1 },
        { "a screensaver that refuses", false, true, true, false, 0, 1 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeIdleMonitor monitor;
        monitor.setIdleMilliseconds(125'500);
        FakeScreenSaver screenSaver;
        screenSaver.setIdleMilliseconds(90'250);
        screenSaver.setRefuses(c.screenSaverRefuses);
        if (c.monitor) {
            ASSERT_TRUE(monitor.start());
        }
        if (c.screenSaver) {
            ASSERT_TRUE(screenSaver.start());
        }
        BusIdleTime idle;
        QSignalSpy answered(&idle, &BusIdleTime::answered);
        ASSERT_TRUE(answered.wait(5000));
        EXPECT_EQ(idle.hasSource(), c.hasSource);
        EXPECT_DOUBLE_EQ(idle.idleSeconds(), c.seconds);
        EXPECT_EQ(screenSaver.questions(), c.screenSaverQuestions);
        if (!c.hasSource)
            continue;
        screenSaver.setIdleMilliseconds(3'000);
        monitor.setIdleMilliseconds(3'000);
        ASSERT_TRUE(answered.wait(5000));
        EXPECT_DOUBLE_EQ(idle.idleSeconds(), 3.0) << "the source that answered is asked again";
    }
}

// No source on the bus (a desktop that tells no idle time): no source, and the readings stay 0. Gone
// while a question waits, the object takes no answer.
TEST(BusIdleTime, NoSourceWithoutAMonitorAndNoAnswerOnceGone)
{
    {
        BusIdleTime idle;
        EXPECT_TRUE(idle.hasSource()) << "not known before the bus has answered";
        QSignalSpy answered(&idle, &BusIdleTime::answered);
        ASSERT_TRUE(answered.wait(5000));
        EXPECT_FALSE(idle.hasSource());
        EXPECT_EQ(idle.idleSeconds(), 0);
    }
    FakeIdleMonitor monitor;
    ASSERT_TRUE(monitor.start());
    auto idle = std::make_unique<BusIdleTime>();
    idle.reset();
    QTest::qWait(300);
    EXPECT_EQ(monitor.questions(), 1);
}

} // namespace BusIdleTimeTest
