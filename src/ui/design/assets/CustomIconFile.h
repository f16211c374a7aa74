#pragma once

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QString>

#include <optional>

namespace Quorvel {

// A tab's custom icon is a path stored in the library, so templates and backups from elsewhere
// bring it in: it may name a pipe, a device or a huge file. Every reader and copier of custom
// icons goes through these, with this one bound.
namespace CustomIconFile {

inline constexpr qint64 maxBytes = 8 * 1024 * 1024;

// The file's bytes when path names a regular file of at most maxBytes; nothing otherwise. Never
// waits on a pipe or device: the kind and size are checked before the file is opened, and again on
// the opened file.
std::optional<QByteArray> read(const QString &path);

// The decoded image, or a null image when the file is refused or is not an image.
QImage decode(const QString &path);

} // namespace CustomIconFile

// Decoded custom icons by path, kept while the file's modification time and size stay the same,
// so painting a row costs one stat. Interface thread only.
class CustomIconCache {
public:
    static CustomIconCache &shared();

    QImage image(const QString &path);
    // How many files were decoded, so tests can tell a hit from a reload.
    int decodeCount() const { return m_decodeCount; }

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
