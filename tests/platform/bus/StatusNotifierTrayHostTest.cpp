#include "platform/StatusNotifierTrayHost.h"

#include "FakeStatusNotifierWatcher.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

using namespace Quorvel;
using namespace QuorvelTest;

// This file's fixtures and cases, kept apart from the files a unity build compiles with it.
namespace StatusNotifierTrayHostTest {

// A host that comes after start (a shell extension switched on) and goes (the panel restarting)
// is told once each time; one already there when the object is made is present at once.
TEST(StatusNotifierTrayHost, FollowsTheWatcherComingAndGoing)
{
    StatusNotifierTrayHost host;
    EXPECT_FALSE(host.isPresent());
    QSignalSpy changes(&host, &TrayHost::presenceChanged);

    FakeStatusNotifierWatcher watcher;
    ASSERT_TRUE(watcher.start());
    ASSERT_TRUE(changes.wait(5000));
    EXPECT_TRUE(host.isPresent());
    EXPECT_TRUE(StatusNotifierTrayHost().isPresent()) << "a host already there";

    watcher.stop();
    ASSERT_TRUE(changes.wait(5000));
    EXPECT_FALSE(host.isPresent());
    ASSERT_EQ(changes.size(), 2);
    EXPECT_EQ(changes.at(0).at(0).toBool(), true);
    EXPECT_EQ(changes.at(1).at(0).toBool(), false);
}

} // namespace StatusNotifierTrayHostTest
