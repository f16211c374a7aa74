#include "ui/design/assets/CustomIconCache.h"

#include "storage/CustomIconFile.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QMetaObject>

#include <sys/stat.h>

namespace Quorvel {

CustomIconCache &CustomIconCache::shared()
{
    static CustomIconCache cache;
    return cache;
}

CustomIconCache::CustomIconCache(QString folder)
    : m_folder(folder.isEmpty() ? CustomIconFile::defaultFolder() : std::move(folder))
{
    m_pool.setMaxThreadCount(2);
}

CustomIconCache::~CustomIconCache()
{
    // Decodes still running post their results to this object: let them end first.
    m_pool.waitForDone();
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
    // Resolved once here, so the file checked is the file read even if a link changes meanwhile.
    const std::optional<QString> resolved = CustomIconFile::resolvedInside(path, m_folder);
    struct stat info { };
    // Only the signature is looked at here; what is not a regular file within the bound is never
    // opened.
    if (!resolved || ::stat(QFile::encodeName(*resolved).constData(), &info) != 0 || !S_ISREG(info.st_mode)
        || info.st_size > CustomIconFile::maxBytes) {
        m_entries.remove(path);
        return {};
    }
    const Signature signature { qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec, qint64(info.st_size) };
    const auto found = m_entries.constFind(path);
    if (found != m_entries.constEnd() && found->signature == signature)
        return found->image;
    // Whatever was shown for the old file stays until the new one is ready.
    Entry &entry = m_entries[path];
    entry.signature = signature;
    m_pool.start([this, path, file = *resolved, signature] {
        const QImage decoded = decode(file);
        QMetaObject::invokeMethod(
            this, [this, path, signature, decoded] { finish(path, signature, decoded); }, Qt::QueuedConnection);
    });
    return entry.image;
}

void CustomIconCache::finish(const QString &path, Signature signature, const QImage &image)
{
    ++m_decodeCount;
    const auto found = m_entries.find(path);
    // The file changed again meanwhile: a newer read is on its way.
    if (found == m_entries.end() || !(found->signature == signature))
        return;
    // A file that is not an image is remembered as such until it changes.
    found->image = image;
    Q_EMIT imageReady(path);
}

} // namespace Quorvel
