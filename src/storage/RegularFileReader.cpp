#include "storage/RegularFileReader.h"

#include <QFile>
#include <QScopeGuard>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Quorvel {

NotRegularFileError::NotRegularFileError(const QString &path)
    : FileError(path, QStringLiteral("это не обычный файл, а канал, устройство, папка или ссылка"))
{
}

RegularFileReader::RegularFileReader(const QString &path, FinalLink finalLink, qint64 maxBytes)
    : m_path(path)
    , m_maxBytes(maxBytes)
{
    const QByteArray name = QFile::encodeName(path);
    // Looked at before opening: opening a device or a pipe can block or have effects of its own.
    struct stat named { };
    const int looked
        = finalLink == FinalLink::refuse ? ::lstat(name.constData(), &named) : ::stat(name.constData(), &named);
    if (looked != 0)
        throw FileError(path, errno);
    if (!S_ISREG(named.st_mode))
        throw NotRegularFileError(path);

    // Should a pipe or a link be swapped in after the look, opening still neither waits for a
    // writer nor follows the link; a regular file reads the same without blocking.
    int flags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    if (finalLink == FinalLink::refuse)
        flags |= O_NOFOLLOW;
    const int descriptor = ::open(name.constData(), flags);
    if (descriptor < 0) {
        const int error = errno;
        if (error == ELOOP && finalLink == FinalLink::refuse)
            throw NotRegularFileError(path);
        throw FileError(path, error);
    }
    auto closeOnFailure = qScopeGuard([descriptor] { ::close(descriptor); });

    // What was opened is what counts: the name may point elsewhere by now.
    struct stat opened { };
    if (::fstat(descriptor, &opened) != 0)
        throw FileError(path, errno);
    if (!S_ISREG(opened.st_mode))
        throw NotRegularFileError(path);
    if (opened.st_size > maxBytes)
        throw FileTooLargeError(path, opened.st_size, maxBytes);
    closeOnFailure.dismiss();
    m_descriptor = descriptor;
    m_sizeWhenOpened = opened.st_size;
}

RegularFileReader::~RegularFileReader()
{
    ::close(m_descriptor);
}

QByteArray RegularFileReader::start(qint64 count)
{
    if (m_read.size() < count)
        readMore(std::min(count, m_maxBytes + 1) - m_read.size());
    // A copy of its own, so that reading on never has to copy what the caller still holds.
    return QByteArray(m_read.constData(), std::min<qsizetype>(m_read.size(), count));
}

QByteArray RegularFileReader::readAll()
{
    // The size seen when opening is read in one go; a file that grew since is read on in steps,
    // never past the limit.
    constexpr qint64 step = 64 * 1024;
    // Room for the one step that finds the end too: growing past the reserve would copy the whole
    // file once more.
    m_read.reserve(qsizetype(std::max<qint64>(m_sizeWhenOpened, m_read.size()) + step));
    qint64 wanted = std::max<qint64>(m_sizeWhenOpened - m_read.size(), 0);
    while (readMore(wanted) == wanted)
        wanted = std::min(step, m_maxBytes + 1 - m_read.size());
    return std::move(m_read);
}

qint64 RegularFileReader::readMore(qint64 count)
{
    const qsizetype before = m_read.size();
    m_read.resize(before + qsizetype(count));
    qint64 got = 0;
    while (got < count) {
        const ssize_t n = ::read(m_descriptor, m_read.data() + before + got, size_t(count - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int error = errno;
            m_read.resize(before + qsizetype(got));
            throw FileError(m_path, error);
        }
        if (n == 0)
            break;
        got += n;
    }
    m_read.resize(before + qsizetype(got));
    if (m_read.size() > m_maxBytes)
        throw FileTooLargeError(m_path, m_read.size(), m_maxBytes);
    return got;
}

} // namespace Quorvel
