#include "platform/AtomicFile.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Quorvel {

FileError::FileError(const QString &path, const QString &reason)
    : std::runtime_error(QString(path + QStringLiteral(": ") + reason).toStdString())
    , m_path(path)
    , m_reason(reason)
{
}

QString FileError::description() const
{
    return QStringLiteral("Не удалось обработать файл «%1»: %2").arg(m_path, m_reason);
}

FileTooLargeError::FileTooLargeError(const QString &path, qint64 size, qint64 limit)
    : FileError(path, QStringLiteral("file is %1 bytes, more than the %2 accepted").arg(size).arg(limit))
{
}

namespace AtomicFile {

namespace {

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Closes and removes the temporary file unless it was handed over to its final name.
class TemporaryFile {
public:
    explicit TemporaryFile(QByteArray pattern)
        : m_name(std::move(pattern))
    {
        m_descriptor = ::mkostemp(m_name.data(), O_CLOEXEC);
        m_created = m_descriptor >= 0;
    }
    ~TemporaryFile()
    {
        closeDescriptor();
        if (m_created && !m_released)
            ::unlink(m_name.constData());
    }

    bool isOpen() const { return m_descriptor >= 0; }
    int descriptor() const { return m_descriptor; }
    const QByteArray &name() const { return m_name; }
    bool closeDescriptor()
    {
        if (m_descriptor < 0)
            return true;
        const int result = ::close(m_descriptor);
        m_descriptor = -1;
        return result == 0;
    }
    void release() { m_released = true; }

private:
    QByteArray m_name;
    int m_descriptor = -1;
    bool m_created = false;
    bool m_released = false;
};

void writeAll(int descriptor, const QByteArray &bytes, const QString &path)
{
    const char *cursor = bytes.constData();
    qint64 remaining = bytes.size();
    while (remaining > 0) {
        const ssize_t written = ::write(descriptor, cursor, size_t(remaining));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            throw FileError(path, systemReason(errno));
        }
        if (written == 0)
            throw FileError(path, QStringLiteral("the system accepted no bytes"));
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
    TemporaryFile temporary(directory + "/." + QFile::encodeName(info.fileName()) + ".XXXXXX");
    if (!temporary.isOpen())
        throw FileError(path, systemReason(errno));
    // mkstemp creates the file 0600 already; saying so again costs nothing and holds before the
    // first byte is written, whatever the C library does.
    if (::fchmod(temporary.descriptor(), S_IRUSR | S_IWUSR) != 0)
        throw FileError(path, systemReason(errno));
    writeAll(temporary.descriptor(), bytes, path);
    if (::fsync(temporary.descriptor()) != 0)
        throw FileError(path, systemReason(errno));
    if (!temporary.closeDescriptor())
        throw FileError(path, systemReason(errno));

    if (existing == Existing::keep) {
        // link() refuses an existing name, so two writers cannot both believe they created it.
        if (::link(temporary.name().constData(), target.constData()) != 0) {
            if (errno == EEXIST)
                return false;
            throw FileError(path, systemReason(errno));
        }
        // A new key must be on disk before anything sealed with it can be: flush the folder entry.
        syncDirectory(directory);
    } else if (::rename(temporary.name().constData(), target.constData()) != 0) {
        throw FileError(path, systemReason(errno));
    } else {
        // The content was flushed before the rename, so after a power cut the name holds the old
        // or the new file, whole. Flushing the folder too would only make the new one certain, at
        // the cost of a second disk round trip on every save.
        temporary.release();
    }
    return true;
}

QByteArray read(const QString &path, qint64 maxBytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FileError(path, file.errorString());
    const qint64 size = file.size();
    if (size > maxBytes)
        throw FileTooLargeError(path, size, maxBytes);
    // Read in bounded steps rather than trusting the size: a file that grows meanwhile, a pipe or a
    // device reports a size that says nothing about how much it will hand out.
    QByteArray bytes;
    bytes.reserve(qsizetype(size));
    constexpr qint64 step = 1024 * 1024;
    for (;;) {
        const QByteArray chunk = file.read(std::min(step, maxBytes - bytes.size() + 1));
        if (file.error() != QFileDevice::NoError)
            throw FileError(path, file.errorString());
        if (chunk.isEmpty())
            break;
        bytes.append(chunk);
        if (bytes.size() > maxBytes)
            throw FileTooLargeError(path, bytes.size(), maxBytes);
    }
    return bytes;
}

} // namespace AtomicFile

} // namespace Quorvel
