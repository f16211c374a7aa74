#pragma once

#include <QHash>
#include <QImage>
#include <QObject>
#include <QString>
#include <QThreadPool>

namespace Quorvel {

// Decoded custom icons by path, kept while the file's modification time and size stay the same,
// so painting a row costs one stat. Only files inside the custom icons folder are read: every icon
// the application stores is a copy there, and a path from elsewhere (a backup, a sync copy) that
// points outside it shows the fallback. Reading and decoding run off the interface thread: until an
// icon is ready (and whenever its file is refused or is not an image) image() gives a null image
// and the caller shows its fallback; imageReady() then asks for a repaint. The cache itself is
// used from the interface thread only.
class CustomIconCache : public QObject {
    Q_OBJECT

public:
    static CustomIconCache &shared();

    // folder: where icons may lie; the application's custom icons folder unless a test says.
    explicit CustomIconCache(QString folder = QString());
    ~CustomIconCache() override;

    QImage image(const QString &path);
    // How many files were decoded, so tests can tell a hit from a reload.
    int decodeCount() const { return m_decodeCount; }

    // Reads path through CustomIconFile, with its bound, and decodes it; any thread.
    static QImage decode(const QString &path);

Q_SIGNALS:
    void imageReady(const QString &path);

private:
    struct Signature {
        qint64 modifiedNanoseconds = 0;
        qint64 size = 0;
        bool operator==(const Signature &) const = default;
    };
    struct Entry {
        Signature signature;
        QImage image;
    };

    void finish(const QString &path, Signature signature, const QImage &image);

    QString m_folder;
    QHash<QString, Entry> m_entries;
    int m_decodeCount = 0;
    QThreadPool m_pool;
};

} // namespace Quorvel
