/*
 * Checks process lookup by name, first against an imitation of /proc built in a temporary
 * directory, then against the running system's own. The imitation holds one directory per entry
 * with the name in its comm file, so each odd case can be staged.
 */
#include "platform/ProcessTable.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The newline is added because the kernel ends comm with one. A failed ASSERT here leaves only
// this helper, not the calling test.
void addProcess(const QString &root, const QString &pid, const QByteArray &comm)
{
    QDir(root).mkpath(pid);
    QFile file(QDir(root).filePath(pid + QStringLiteral("/comm")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(comm + '\n');
}

TEST(ProcessTableTest, MatchesProcessNamesAsTheKernelKeepsThem)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    addProcess(root.path(), QStringLiteral("17"), "chrome");
    addProcess(root.path(), QStringLiteral("230"), "a-very-long-pro"); // truncated to 15 bytes
    addProcess(root.path(), QStringLiteral("self"), "firefox"); // not a process entry
    QDir(root.path()).mkpath(QStringLiteral("99")); // ended between listing and read

    const Quorvel::ProcFsProcessTable table(root.path());
    EXPECT_TRUE(table.anyRunning({ QStringLiteral("brave"), QStringLiteral("chrome") }));
    // The 24-character name must match the 15 bytes kept for process 230.
    EXPECT_TRUE(table.anyRunning({ QStringLiteral("a-very-long-program-name") }));
    EXPECT_FALSE(table.anyRunning({ QStringLiteral("firefox") }));
    // Cutting applies to long names only: a mere prefix of "chrome" is no match.
    EXPECT_FALSE(table.anyRunning({ QStringLiteral("chrom") }));
    EXPECT_FALSE(table.anyRunning({}));
    // An empty name matches nothing, not even process 99, which has no comm to read.
    EXPECT_FALSE(table.anyRunning({ QString() }));
}

TEST(ProcessTableTest, SeesThisVeryProcess)
{
    QFile comm(QStringLiteral("/proc/self/comm"));
    ASSERT_TRUE(comm.open(QIODevice::ReadOnly));
    const QString ownName = QString::fromUtf8(comm.readAll().trimmed());
    EXPECT_TRUE(Quorvel::ProcessTable::system().anyRunning({ ownName }));
}

} // namespace
