/*
 * Reads icon files within a size bound and decides whether an icon path lies in a given folder.
 * The two are separate: read does not check the location, so a caller that needs the path confined
 * has to call resolvedInside first.
 */
#include "storage/CustomIconFile.h"

#include "platform/XdgPaths.h"
#include "storage/RegularFileReader.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace Quorvel::CustomIconFile {

namespace {

// Climbs to the nearest existing ancestor, resolves that, and puts the missing names back. If only
// /a/icons exists, /a/icons/new/x.png climbs twice and keeps "new/x.png" as its tail. An empty
// result means the path could not be resolved.
QString resolvedPath(const QString &path)
{
    QFileInfo info(path);
    QStringList missing;
    while (!info.exists()) {
        const QString name = info.fileName();
        if (info.isRoot() || name.isEmpty() || name == QLatin1String("..") || name == QLatin1String("."))
            return {};
        missing.prepend(name);
        info.setFile(info.path());
    }
    const QString existing = info.canonicalFilePath();
    if (existing.isEmpty())
        return {};
    if (missing.isEmpty())
        return existing;
    return (existing.endsWith(QLatin1Char('/')) ? existing : existing + QLatin1Char('/'))
        + missing.join(QLatin1Char('/'));
}

} // namespace

std::optional<QByteArray> read(const QString &path)
{
    if (path.isEmpty())
        return std::nullopt;
    try {
        RegularFileReader reader(path, RegularFileReader::FinalLink::follow, maxBytes);
        return reader.readAll();
    } catch (const FileError &) {
        // A missing or unusable icon only means the logo or the symbol shows instead.
        return std::nullopt;
    }
}

} // namespace Quorvel::CustomIconFile

namespace Quorvel::CustomIconFile {

QString defaultFolder()
{
    return XdgPaths::applicationDataDirectory() + QStringLiteral("/CustomIcons");
}

std::optional<QString> resolvedInside(const QString &path, const QString &folder)
{
    if (path.isEmpty() || !QDir::isAbsolutePath(path))
        return std::nullopt;
    const QString root = resolvedPath(folder);
    const QString resolved = resolvedPath(path);
    // The added slash makes the match end at a folder boundary: /a/iconsOld/x.png is not inside
    // /a/icons, and neither is the folder itself.
    if (root.isEmpty() || resolved.isEmpty() || !resolved.startsWith(root + QLatin1Char('/')))
        return std::nullopt;
    return resolved;
}

} // namespace Quorvel::CustomIconFile
