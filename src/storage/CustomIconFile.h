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

// <application folder>/CustomIcons: every icon the application keeps is a copy in this folder.
QString defaultFolder();

// The path as the system resolves it (symbolic links and ".." taken physically) when it is
// absolute and lies inside folder; nothing otherwise. Icon paths come with the library, and
// templates, backups and sync copies from elsewhere bring the library: a path anywhere else
// would make us read, and show, whatever file it names. A tail that does not exist yet is kept
// as written, but it may not climb with "..".
std::optional<QString> resolvedInside(const QString &path, const QString &folder);

} // namespace Quorvel::CustomIconFile
