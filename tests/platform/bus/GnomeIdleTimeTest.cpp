#include "platform/GnomeIdleTime.h"

#include "FakeIdleMonitor.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

using namespace Quorvel;
using namespace QuorvelTest;

// This file's fixtures and cases, kept apart from the files a unity build compiles with it.
namespace GnomeIdleTimeTest {

// A reading answers at once with the monitor's last answer and asks again: the next reading has
// the new one. Readings meanwhile ask only once.
TEST(GnomeIdleTime, ReadsTheMonitorsIdleTimeWithoutWaiting)
{
    FakeIdleMonitor monitor;
    monitor.setIdleMilliseconds(125'500);
    ASSERT_TRUE(monitor.start());
    GnomeIdleTime idle;
    QSignalSpy answered(&idle, &GnomeIdleTime::answered);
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

// No monitor on the bus (a desktop other than GNOME): no source, and the readings stay 0. Gone
// while a question waits, the object takes no answer.
TEST(GnomeIdleTime, NoSourceWithoutAMonitorAndNoAnswerOnceGone)
{
    {
        GnomeIdleTime idle;
        EXPECT_TRUE(idle.hasSource()) << "not known before the bus has answered";
        QSignalSpy answered(&idle, &GnomeIdleTime::answered);
        ASSERT_TRUE(answered.wait(5000));
        EXPECT_FALSE(idle.hasSource());
        EXPECT_EQ(idle.idleSeconds(), 0);
    }
    FakeIdleMonitor monitor;
    ASSERT_TRUE(monitor.start());
    auto idle = std::make_unique<GnomeIdleTime>();
    idle.reset();
    QTest::qWait(300);
    EXPECT_EQ(monitor.questions(), 1);
}

} // namespace GnomeIdleTimeTest
