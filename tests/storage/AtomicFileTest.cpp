/*
 * Exercises AtomicFile::write against a real file system: replacing, refusing to replace, failing
 * part-way and clearing up after killed writers. The tests work in the home directory that the
 * test environment supplies, and several compare the complete folder listing, so a stray temporary
 * file fails them just as wrong contents would. Some cases change process-wide state (umask, file
 * size limit) or folder permissions around a single write and put it back before going on. Errors
 * are checked through FileError, both its wording for the user and its system code.
 */
#include "platform/AtomicFile.h"

#include "TestEnvironment.h"

#include "FileMode.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Quorvel;
using QuorvelTest::modeOf;

namespace {

// Hidden is needed to see temporary files, whose names start with a dot. System makes Qt list
// FIFOs and dangling symbolic links too, which Files alone leaves out.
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
    // The old file is readable by others (0604), so a write that carried the old mode over would
    // fail the 0600 check below.
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther));

    // A zero umask strips no permission bits, so the 0600 expected below has to come from the
    // write itself. The umask belongs to the whole process, hence the restore straight after.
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
    // With Existing::keep the result tells whether this call created the file: true on the free
    // path, false once something is there. The refused second call must also leave no temporary
    // file behind.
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
    // With SIGXFSZ ignored, a write past the limit fails with an error instead of ending the test
    // process.
    rlimit previous {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previous), 0);
    rlimit limited = previous;
    // Only the soft limit drops, so an unprivileged process may raise it again afterwards. The new
    // content is 65536 bytes against a limit of 4096, so it cannot fit, while the short old
    // content was written before the limit applied.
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

TEST(AtomicFile, FailuresToWriteAreReported)
{
    const QString folder = QuorvelTest::homeDirectory();
    // Parent folders are not created by the write; a missing one is an error.
    EXPECT_THROW(AtomicFile::write(folder + QStringLiteral("/missing/folder/file"), "x"), FileError);
    // The target is itself a folder with something in it, which a file cannot replace.
    QDir().mkpath(folder + QStringLiteral("/taken/inside"));
    EXPECT_THROW(AtomicFile::write(folder + QStringLiteral("/taken"), "x"), FileError);
}

// The user is told what happened and what to do, naming the folder; the system's own words are
// for the log only.
TEST(AtomicFile, ADiskThatRefusesIsToldInTheUsersWords)
{
    const QString folder = QuorvelTest::homeDirectory() + QStringLiteral("/library");
    const QString path = folder + QStringLiteral("/state");
    // In each description %1 stands for the file path and %2 for its folder. ENAMETOOLONG
    // represents codes without advice of their own: its text carries only the path and the error
    // number, filled in here in place of %3.
    const struct {
        int code;
        QString description;
    } rows[] = {
        { ENOSPC, QStringLiteral("На диске нет места (файл «%1»). Освободите место в «%2».") },
        { EDQUOT,
            QStringLiteral("Дисковая квота исчерпана (файл «%1»). Освободите место в «%2» или попросите "
                           "администратора увеличить квоту.") },
        { EROFS,
            QStringLiteral("Диск доступен только для чтения (файл «%1»). Подключите диск с папкой «%2» для записи.") },
        { EACCES,
            QStringLiteral("Нет доступа к файлу (файл «%1»). Проверьте права на папку «%2»: писать в неё должны вы.") },
        { EIO,
            QStringLiteral("Диск не читается или не записывается (файл «%1»). Проверьте диск с папкой «%2»: он может "
                           "быть неисправен или отключён.") },
        { ENAMETOOLONG,
            QStringLiteral("Не удалось обработать файл «%1»: ошибка системы №%3")
                .replace(QStringLiteral("%3"), QString::number(ENAMETOOLONG)) },
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.code);
        const FileError error(path, row.code);
        EXPECT_EQ(error.description(),
            QString(row.description).replace(QStringLiteral("%1"), path).replace(QStringLiteral("%2"), folder));
        // The strerror text belongs in what(), while description() holds the wording for the user.
        EXPECT_TRUE(QString::fromLocal8Bit(error.what()).contains(QString::fromLocal8Bit(std::strerror(row.code))));
    }

    // A real refusal: a folder the user took write access from.
    if (::geteuid() == 0)
        return;
    // Root bypasses permission bits, so the refusal can only be provoked as an ordinary user. Mode
    // 0500 still allows listing and entering the folder but not creating an entry in it.
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    try {
        AtomicFile::write(path, "x");
        ADD_FAILURE() << "written";
    } catch (const FileError &error) {
        EXPECT_EQ(error.systemError(), EACCES);
        EXPECT_EQ(error.remedy(), QStringLiteral("Проверьте права на папку «%1»: писать в неё должны вы.").arg(folder));
    }
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST(AtomicFile, ASuccessfulWriteRemovesOnlyAbandonedTemporariesOfTheSameFile)
{
    const QString folder = QuorvelTest::homeDirectory() + QStringLiteral("/leftovers");
    ASSERT_TRUE(QDir().mkpath(folder));
    // Uses EXPECT rather than ASSERT because a fatal assertion needs a function returning void,
    // and this one returns the path.
    const auto place = [&](const char *name, QFileDevice::Permissions permissions) {
        const QString path = folder + QLatin1Char('/') + QLatin1String(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("half a library");
        file.close();
        EXPECT_TRUE(QFile::setPermissions(path, permissions));
        return path;
    };
    const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    const struct {
        const char *name;
        bool removed;
    } cases[] = {
        { ".state-v1.json.Ab12Cd", true }, // a killed save's temporary file
        { ".state-v1.json.zzzzzz", true },
        { ".state-v1.json.Held01", false }, // a live writer holds its lock
        { ".state-v1.json.Ab12C", false }, // not a name mkstemp gives
        { ".state-v1.json.Ab-2Cd", false },
        { ".state-v1.json.bak.Ab12Cd", false },
        { ".other.json.Ab12Cd", false }, // another file's leftover is that file's business
        { "state-v1.json.Ab12Cd", false },
    };
    for (const auto &each : cases)
        place(each.name, ownerOnly);
    const QString readable = place(".state-v1.json.Rd0644", ownerOnly | QFileDevice::ReadOther);
    // The link's name fits the temporary pattern and its target is one of the files due for
    // removal, so it dangles after the write.
    ASSERT_TRUE(QFile::link(
        folder + QStringLiteral("/.state-v1.json.Ab12Cd"), folder + QStringLiteral("/.state-v1.json.Link00")));

    // Opening a FIFO for reading normally blocks until a writer appears, so a cleanup that opened
    // it that way would hang here.
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder + QStringLiteral("/.state-v1.json.Fifo00")).constData(), 0600), 0);

    const int held = ::open(QFile::encodeName(folder + QStringLiteral("/.state-v1.json.Held01")).constData(), O_RDONLY);
    ASSERT_GE(held, 0);
    // A flock lock belongs to the open file description, so holding it through this descriptor
    // conflicts with a separate open even within one process. It must stay open until the write
    // returns, since closing it releases the lock.
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    AtomicFile::write(folder + QStringLiteral("/state-v1.json"), "library");
    ::close(held);

    const QStringList left = folderEntries(folder);
    for (const auto &each : cases) {
        SCOPED_TRACE(each.name);
        EXPECT_EQ(left.contains(QLatin1String(each.name)), !each.removed);
    }
    EXPECT_TRUE(left.contains(QFileInfo(readable).fileName())) << "not created by us: not owner-only";
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/.state-v1.json.Link00")).isSymLink()) << "links are not followed";
    EXPECT_TRUE(left.contains(QStringLiteral(".state-v1.json.Fifo00"))) << "only regular files are opened";
    EXPECT_TRUE(left.contains(QStringLiteral("state-v1.json")));
    // Ten remain: six of the eight cases, the file readable by others, the link, the FIFO and the
    // newly written state file.
    EXPECT_EQ(left.size(), 10) << left.join(QLatin1Char(' ')).toStdString();
}

} // namespace
