#include "ui/design/assets/CustomIconCache.h"

#include "storage/CustomIconFile.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

#include <sys/stat.h>

namespace Quorvel {

CustomIconCache &CustomIconCache::shared()
{
    static CustomIconCache cache;
    return cache;
}

QImage CustomIconCache::decode(const QString &path)
{
    const std::optional<QByteArray> bytes = CustomIconFile::read(path);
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

QImage CustomIconCache::image(const QString &path)
{
    struct stat info { };
    // Only the signature is looked at here; what is not a regular file within the bound is never
    // opened.
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode)
        || info.st_size > CustomIconFile::maxBytes) {
        m_entries.remove(path);
        return {};
    }
    const qint64 modified = qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    const auto found = m_entries.constFind(path);
    if (found != m_entries.constEnd() && found->modifiedNanoseconds == modified && found->size == qint64(info.st_size))
        return found->image;
    // A file that is not an image is remembered as such until it changes.
    const Entry entry { modified, qint64(info.st_size), decode(path) };
    ++m_decodeCount;
    m_entries.insert(path, entry);
    return entry.image;
}

} // namespace Quorvel
