#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace Quorvel::CustomIconFile {

// A tab's custom icon is a path stored in the library, so templates and backups from elsewhere
// bring it in: it may name a pipe, a device or a huge file. Every reader and copier of custom
// icons goes through read(), with this one bound.
inline constexpr qint64 maxBytes = 8 * 1024 * 1024;

// The file's bytes when path names a regular file of at most maxBytes; nothing otherwise. Never
// waits on a pipe or a device.
std::optional<QByteArray> read(const QString &path);

} // namespace Quorvel::CustomIconFile
