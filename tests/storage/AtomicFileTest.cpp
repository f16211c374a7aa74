#include "platform/AtomicFile.h"

#include "TestEnvironment.h"

#include "FileMode.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <csignal>
#include <sys/resource.h>

using namespace Quorvel;
using QuorvelTest::modeOf;

namespace {

QStringList folderEntries(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

TEST(AtomicFile, ReplacesWholeAndOwnerOnlyWhateverTheUmaskAndTheOldMode)
{
    const QString folder = QuorvelTest::homeDirectory();
    const QString path = folder + QStringLiteral("/file.bin");
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old content");
    old.close();
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther));

    const mode_t previousUmask = ::umask(0);
    AtomicFile::write(path, "new");
    ::umask(previousUmask);

    EXPECT_EQ(QuorvelTest::readFile(path), QByteArray("new"));
    EXPECT_EQ(modeOf(path), 0600u);
    EXPECT_EQ(folderEntries(folder), QStringList { QStringLiteral("file.bin") });
}

TEST(AtomicFile, KeepModeNeverOverwrites)
{
    const QString path = QuorvelTest::homeDirectory() + QStringLiteral("/key");
    EXPECT_TRUE(AtomicFile::write(path, "first", AtomicFile::Existing::keep));
    EXPECT_FALSE(AtomicFile::write(path, "second", AtomicFile::Existing::keep));
    EXPECT_EQ(QuorvelTest::readFile(path), QByteArray("first"));
    EXPECT_EQ(modeOf(path), 0600u);
    EXPECT_EQ(folderEntries(QuorvelTest::homeDirectory()), QStringList { QStringLiteral("key") });
}

TEST(AtomicFile, AWriteThatRunsOutOfSpaceLeavesTheOldFileWhole)
{
    const QString folder = QuorvelTest::homeDirectory();
    const QString path = folder + QStringLiteral("/state");
    AtomicFile::write(path, "previous library");

    // A file size limit makes the kernel stop the write part-way, like a full disk would.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit previous {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previous), 0);
    rlimit limited = previous;
    limited.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    bool threw = false;
    try {
        AtomicFile::write(path, QByteArray(64 * 1024, 'n'));
    } catch (const FileError &error) {
        threw = true;
        EXPECT_EQ(error.path(), path);
        EXPECT_FALSE(error.description().isEmpty());
    }
    ::setrlimit(RLIMIT_FSIZE, &previous);

    EXPECT_TRUE(threw);
    EXPECT_EQ(QuorvelTest::readFile(path), QByteArray("previous library"));
    EXPECT_EQ(folderEntries(folder), QStringList { QStringLiteral("state") }) << "the temporary file is removed";
}

TEST(AtomicFile, FailuresToWriteOrReadAreReported)
{
    const QString folder = QuorvelTest::homeDirectory();
    EXPECT_THROW(AtomicFile::write(folder + QStringLiteral("/missing/folder/file"), "x"), FileError);
    QDir().mkpath(folder + QStringLiteral("/taken/inside"));
    EXPECT_THROW(AtomicFile::write(folder + QStringLiteral("/taken"), "x"), FileError);
    EXPECT_THROW(AtomicFile::read(folder + QStringLiteral("/absent"), 100), FileError);

    const QString big = folder + QStringLiteral("/big");
    QFile file(big);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(file.resize(101));
    file.close();
    EXPECT_THROW(AtomicFile::read(big, 100), FileTooLargeError);
    EXPECT_EQ(AtomicFile::read(big, 101).size(), 101);
    // A device reports no size and never ends; the limit still holds.
    EXPECT_THROW(AtomicFile::read(QStringLiteral("/dev/zero"), 3 * 1024 * 1024 + 5), FileTooLargeError);
}

} // namespace
