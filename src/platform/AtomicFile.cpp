#include "platform/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Quorvel {

namespace {

// The system's refusals a user can act on, in their words; %1 is the folder.
struct DiskRefusal {
    int code;
    const char16_t *problem;
    const char16_t *remedy;
};

const DiskRefusal diskRefusals[] = {
    { ENOSPC, u"На диске нет места", u"Освободите место в «%1»." },
    { EDQUOT, u"Дисковая квота исчерпана", u"Освободите место в «%1» или попросите администратора увеличить квоту." },
    { EROFS, u"Диск доступен только для чтения", u"Подключите диск с папкой «%1» для записи." },
    { EACCES, u"Нет доступа к файлу", u"Проверьте права на папку «%1»: писать в неё должны вы." },
    { EPERM, u"Нет доступа к файлу", u"Проверьте права на папку «%1»: писать в неё должны вы." },
    { EIO, u"Диск не читается или не записывается",
        u"Проверьте диск с папкой «%1»: он может быть неисправен или отключён." },
};

const DiskRefusal *diskRefusal(int code)
{
    for (const DiskRefusal &refusal : diskRefusals) {
        if (code != 0 && refusal.code == code)
            return &refusal;
    }
    return nullptr;
}

} // namespace

FileError::FileError(const QString &path, const QString &reason)
    : std::runtime_error(QString(path + QStringLiteral(": ") + reason).toStdString())
    , m_path(path)
    , m_reason(reason)
{
}

FileError::FileError(const QString &path, int systemError)
    : FileError(path, QString::fromLocal8Bit(std::strerror(systemError)))
{
    m_systemError = systemError;
}

QString FileError::folder() const
{
    return QDir::toNativeSeparators(QFileInfo(m_path).absolutePath());
}

QString FileError::diskProblem() const
{
    const DiskRefusal *refusal = diskRefusal(m_systemError);
    return refusal ? QString::fromUtf16(refusal->problem) : QString();
}

QString FileError::remedy() const
{
    const DiskRefusal *refusal = diskRefusal(m_systemError);
    return refusal ? QString::fromUtf16(refusal->remedy).arg(folder()) : QString();
}

QString FileError::userReason() const
{
    if (const QString problem = diskProblem(); !problem.isEmpty())
        return problem.at(0).toLower() + problem.mid(1) + QStringLiteral(". ") + remedy();
    if (m_systemError != 0)
        return QStringLiteral("ошибка системы №%1").arg(m_systemError);
    return m_reason;
}

QString FileError::description() const
{
    if (const QString problem = diskProblem(); !problem.isEmpty())
        return QStringLiteral("%1 (файл «%2»). %3").arg(problem, QDir::toNativeSeparators(m_path), remedy());
    return QStringLiteral("Не удалось обработать файл «%1»: %2").arg(m_path, userReason());
}

FileTooLargeError::FileTooLargeError(const QString &path, qint64 size, qint64 limit)
    : FileError(path, QStringLiteral("файл занимает %1 байт, а принимается не больше %2").arg(size).arg(limit))
{
}

namespace AtomicFile {

namespace {

// The temporary file beside the target, created owner-only and held under an exclusive flock from
// before its first byte until it is renamed or removed. The lock is what tells a live writer's
// temporary file from one a crash left behind: the kernel drops it when its holder dies.
class TemporaryFile {
public:
    explicit TemporaryFile(const QByteArray &pattern)
    {
        // A cleaner may take and remove a file between mkstemp and our flock; such a file has no
        // name any more, so make another. A file system without flock (some network and FUSE
        // mounts) still gets its file: nobody there can take a lock to remove it either.
        for (int attempt = 0; attempt < 8; ++attempt) {
            m_name = pattern;
            m_descriptor = ::mkostemp(m_name.data(), O_CLOEXEC);
            if (m_descriptor < 0)
                return;
            lockExclusively(m_descriptor);
            struct stat info { };
            if (::fstat(m_descriptor, &info) != 0 || info.st_nlink > 0) {
                m_created = true;
                return;
            }
            ::close(m_descriptor);
            m_descriptor = -1;
        }
        errno = EAGAIN;
    }
    ~TemporaryFile()
    {
        // Removed while still locked, so no cleaner can mistake it for a stale one in between.
        if (m_created && !m_released)
            ::unlink(m_name.constData());
        if (m_descriptor >= 0)
            ::close(m_descriptor);
    }

    bool isOpen() const { return m_descriptor >= 0; }
    int descriptor() const { return m_descriptor; }
    const QByteArray &name() const { return m_name; }
    void release() { m_released = true; }

private:
    static void lockExclusively(int descriptor)
    {
        while (::flock(descriptor, LOCK_EX) != 0 && errno == EINTR) { }
    }

    QByteArray m_name;
    int m_descriptor = -1;
    bool m_created = false;
    bool m_released = false;
};

// The names mkstemp gives for "." + fileName + ".XXXXXX".
bool isTemporaryName(const char *entry, const QByteArray &prefix)
{
    const size_t length = std::strlen(entry);
    if (length != size_t(prefix.size()) + 6 || std::strncmp(entry, prefix.constData(), size_t(prefix.size())) != 0)
        return false;
    for (const char *suffix = entry + prefix.size(); *suffix; ++suffix) {
        if (!std::isalnum(static_cast<unsigned char>(*suffix)))
            return false;
    }
    return true;
}

// Removes the temporary files of earlier writes of the same file that a crash or a kill left
// behind. Only what is certainly ours and certainly abandoned goes: a regular file of this user,
// mode 0600, named by our pattern, whose lock nobody holds (every live writer holds its own).
void removeAbandonedTemporaries(const QByteArray &directory, const QByteArray &fileName, const QByteArray &own)
{
    DIR *folder = ::opendir(directory.constData());
    if (!folder)
        return;
    const QByteArray prefix = "." + fileName + ".";
    const QByteArray ownName = own.mid(directory.size() + 1);
    while (const dirent *entry = ::readdir(folder)) {
        if (!isTemporaryName(entry->d_name, prefix) || ownName == entry->d_name)
            continue;
        // Looked at before opening: opening a device or a pipe can have effects of its own.
        struct stat named { };
        if (::fstatat(::dirfd(folder), entry->d_name, &named, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(named.st_mode))
            continue;
        const int descriptor = ::openat(::dirfd(folder), entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (descriptor < 0)
            continue;
        struct stat held { };
        if (::fstat(descriptor, &held) == 0 && S_ISREG(held.st_mode) && held.st_uid == ::geteuid()
            && (held.st_mode & 07777) == 0600 && ::flock(descriptor, LOCK_EX | LOCK_NB) == 0
            && ::fstatat(::dirfd(folder), entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0
            && named.st_dev == held.st_dev && named.st_ino == held.st_ino) {
            ::unlinkat(::dirfd(folder), entry->d_name, 0);
        }
        ::close(descriptor);
    }
    ::closedir(folder);
}

void writeAll(int descriptor, const QByteArray &bytes, const QString &path)
{
    const char *cursor = bytes.constData();
    qint64 remaining = bytes.size();
    while (remaining > 0) {
        const ssize_t written = ::write(descriptor, cursor, size_t(remaining));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            throw FileError(path, errno);
        }
        if (written == 0)
            throw FileError(path, QStringLiteral("система не приняла ни одного байта"));
        cursor += written;
        remaining -= written;
    }
}

void syncDirectory(const QByteArray &directory)
{
    // A failure to flush the folder does not undo the write, so it is not reported.
    const int descriptor = ::open(directory.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor >= 0) {
        ::fsync(descriptor);
        ::close(descriptor);
    }
}

} // namespace

bool write(const QString &path, const QByteArray &bytes, Existing existing)
{
    const QFileInfo info(path);
    const QByteArray target = QFile::encodeName(info.absoluteFilePath());
    const QByteArray directory = QFile::encodeName(info.absolutePath());
    const QByteArray fileName = QFile::encodeName(info.fileName());
    TemporaryFile temporary(directory + "/." + fileName + ".XXXXXX");
    if (!temporary.isOpen())
        throw FileError(path, errno);
    // mkstemp creates the file 0600 already; saying so again costs nothing and holds before the
    // first byte is written, whatever the C library does.
    if (::fchmod(temporary.descriptor(), S_IRUSR | S_IWUSR) != 0)
        throw FileError(path, errno);
    writeAll(temporary.descriptor(), bytes, path);
    if (::fsync(temporary.descriptor()) != 0)
        throw FileError(path, errno);

    if (existing == Existing::keep) {
        // link() refuses an existing name, so two writers cannot both believe they created it.
        if (::link(temporary.name().constData(), target.constData()) != 0) {
            if (errno == EEXIST)
                return false;
            throw FileError(path, errno);
        }
        // A new key must be on disk before anything sealed with it can be: flush the folder entry.
        syncDirectory(directory);
    } else if (::rename(temporary.name().constData(), target.constData()) != 0) {
        throw FileError(path, errno);
    } else {
        // The content was flushed before the rename, so after a power cut the name holds the old
        // or the new file, whole. Flushing the folder too would only make the new one certain, at
        // the cost of a second disk round trip on every save.
        temporary.release();
    }
    removeAbandonedTemporaries(directory, fileName, temporary.name());
    return true;
}

void syncFolderOf(const QString &path)
{
    syncDirectory(QFile::encodeName(QFileInfo(path).absolutePath()));
}

} // namespace AtomicFile

} // namespace Quorvel
