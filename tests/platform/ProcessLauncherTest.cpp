#include "platform/ProcessLauncher.h"

#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QTest>

#include <signal.h>

using namespace Quorvel;

// A program handed to the desktop's opener, and whatever that starts in turn (here the shell
// execs into sleep, as an opener execs into the browser), is known as started by Quorvel from
// its process; the user's own processes are not.
TEST(ProcessLauncher, WhatItStartsDetachedIsKnownByItsProcess)
{
    const QString pidFile = QuorvelTest::homeDirectory() + QStringLiteral("/started.pid");
    ASSERT_TRUE(ProcessLauncher::system().startDetached(QStringLiteral("/bin/sh"),
        { QStringLiteral("-c"),
            QStringLiteral("echo $$ > '%1.part' && mv '%1.part' '%1' && exec sleep 30").arg(pidFile) }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(pidFile); }, 10000));
    const qint64 started = QuorvelTest::readFile(pidFile).trimmed().toLongLong();
    ASSERT_GT(started, 0);
    // Read once the shell has become sleep: a process in the middle of its exec shows no environment.
    const QString comm = QStringLiteral("/proc/%1/comm").arg(started);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QuorvelTest::readFile(comm).trimmed() == "sleep"; }, 10000));
    EXPECT_TRUE(isStartedByQuorvel(started));
    ::kill(pid_t(started), SIGTERM);

    EXPECT_FALSE(isStartedByQuorvel(QCoreApplication::applicationPid()));
    EXPECT_FALSE(isStartedByQuorvel(0));
    EXPECT_FALSE(isStartedByQuorvel(-1));
}
