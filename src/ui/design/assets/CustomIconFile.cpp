#include "ui/design/assets/CustomIconFile.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Quorvel {

namespace {

bool acceptable(const struct stat &info)
{
    return S_ISREG(info.st_mode) && info.st_size >= 0 && info.st_size <= CustomIconFile::maxBytes;
}

qint64 modifiedNanoseconds(const struct stat &info)
{
    return qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
}

} // namespace

std::optional<QByteArray> CustomIconFile::read(const QString &path)
{
    if (path.isEmpty())
        return std::nullopt;
    const QByteArray nativePath = QFile::encodeName(path);
    struct stat before { };
    if (::stat(nativePath.constData(), &before) != 0 || !acceptable(before))
        return std::nullopt;
    // Non-blocking, in case the path was swapped for a pipe between the check and the open.
    const int fd = ::open(nativePath.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return std::nullopt;
    struct stat opened { };
    std::optional<QByteArray> result;
    if (::fstat(fd, &opened) == 0 && acceptable(opened)) {
        QByteArray bytes;
        bytes.resize(opened.st_size);
        qint64 total = 0;
        bool failed = false;
        while (total < bytes.size()) {
            const ssize_t got = ::read(fd, bytes.data() + total, size_t(bytes.size() - total));
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0) {
                failed = got < 0;
                break;
            }
            total += got;
        }
        // A file that grew past its size while being read is taken as far as its size said.
        if (!failed) {
            bytes.truncate(total);
            result = bytes;
        }
    }
    ::close(fd);
    return result;
}

QImage CustomIconFile::decode(const QString &path)
{
    const std::optional<QByteArray> bytes = read(path);
    if (!bytes)
        return {};
    QBuffer buffer;
    buffer.setData(*bytes);
    buffer.open(QIODevice::ReadOnly);
    // QImageReader keeps its allocation limit, so a small file claiming vast dimensions is refused.
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    return reader.read();
}

CustomIconCache &CustomIconCache::shared()
{
    static CustomIconCache cache;
    return cache;
}

QImage CustomIconCache::image(const QString &path)
{
    struct stat info { };
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &info) != 0 || !acceptable(info)) {
        m_entries.remove(path);
        return {};
    }
    const auto found = m_entries.constFind(path);
    if (found != m_entries.constEnd() && found->modifiedNanoseconds == modifiedNanoseconds(info)
        && found->size == qint64(info.st_size))
        return found->image;
    // A file that is not an image is remembered as such until it changes.
    Entry entry { modifiedNanoseconds(info), qint64(info.st_size), CustomIconFile::decode(path) };
    ++m_decodeCount;
    m_entries.insert(path, entry);
    return entry.image;
}

} // namespace Quorvel
