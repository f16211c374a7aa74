#pragma once

#include <QHash>
#include <QImage>
#include <QString>

namespace Quorvel {

// Decoded custom icons by path, kept while the file's modification time and size stay the same,
// so painting a row costs one stat. Files are read through CustomIconFile, with its bound; a file
// that is refused or is not an image gives a null image. Interface thread only.
class CustomIconCache {
public:
    static CustomIconCache &shared();

    QImage image(const QString &path);
    // How many files were decoded, so tests can tell a hit from a reload.
    int decodeCount() const { return m_decodeCount; }

    static QImage decode(const QString &path);

private:
    struct Entry {
        qint64 modifiedNanoseconds = 0;
        qint64 size = 0;
        QImage image;
    };
    QHash<QString, Entry> m_entries;
    int m_decodeCount = 0;
};

} // namespace Quorvel
