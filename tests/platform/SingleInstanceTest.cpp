/*
 * Checks how copies started under one name settle which of them runs: the first claim becomes
 * primary, a later one secondary, and the secondary's arguments reach the primary as a signal.
 * Both copies live in one process here, and the crash is imitated with a plain file at the
 * socket's path.
 */
#include "platform/SingleInstance.h"
#include "platform/XdgPaths.h"

#include "FileMode.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSignalSpy>

using namespace Quorvel;

TEST(SingleInstance, TheFirstRunsAndLaterStartsHandOverTheirArguments)
{
    SingleInstance first(QStringLiteral("quorvel-test"));
    ASSERT_EQ(first.claim(), SingleInstance::Role::primary);
    EXPECT_EQ(first.socketPath(), XdgPaths::runtimeDirectory() + QStringLiteral("/quorvel-test"));
    // The mask keeps only the group and others bits: 0600 and 0700 pass, 0660 fails.
    EXPECT_EQ(QuorvelTest::modeOf(first.socketPath()) & 0077, 0u) << "owner-only socket";

    SingleInstance second(QStringLiteral("quorvel-test"));
    EXPECT_EQ(second.claim(), SingleInstance::Role::secondary);
    QSignalSpy received(&first, &SingleInstance::argumentsReceived);
    EXPECT_TRUE(second.handOver({ QStringLiteral("quorvel://continue") }));
    // The signal may already have come during the hand-over; wait() alone would then time out, as
    // it counts only new signals.
    ASSERT_TRUE(received.count() == 1 || received.wait(5000));
    EXPECT_EQ(received.first().first().toStringList(), QStringList { QStringLiteral("quorvel://continue") });
}

TEST(SingleInstance, ASocketLeftByACrashedCopyDoesNotBlockTheNextStart)
{
    // A crashed copy leaves its socket file behind, and no lock: that went with its process.
    QFile leftover(XdgPaths::runtimeDirectory() + QStringLiteral("/quorvel-test"));
    ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
    leftover.close();
    SingleInstance next(QStringLiteral("quorvel-test"));
    EXPECT_EQ(next.claim(), SingleInstance::Role::primary);
    SingleInstance later(QStringLiteral("quorvel-test"));
    EXPECT_EQ(later.claim(), SingleInstance::Role::secondary);
}
