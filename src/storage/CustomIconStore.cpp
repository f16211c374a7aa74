/*
 * Copies a picked image into the icon folder under a name the caller chooses. store checks the
 * extension and name before it touches the disk, then prepares the folder, and returns early if
 * the source already is the target file. Otherwise it reads the whole image before writing, so an
 * unreadable source never reaches the write. File errors are turned into CustomIconError with a
 * Russian reason.
 */
#include "storage/CustomIconStore.h"

#include "platform/AtomicFile.h"
#include "platform/XdgPaths.h"
#include "storage/RegularFileReader.h"

#include <QDir>
#include <QFileInfo>

namespace Quorvel {

CustomIconError::CustomIconError(const QString &description)
    : std::runtime_error(description.toStdString())
    , m_description(description)
{
}

namespace CustomIconStore {

namespace {

// Takes what follows the last full stop, so "Logo.v2.PNG" gives "png".
QString lowerCaseExtension(const QString &path)
{
    return QFileInfo(path).suffix().toLower();
}

QByteArray readImage(const QString &source)
{
    try {
        RegularFileReader reader(source, RegularFileReader::FinalLink::follow, maxImageBytes);
        return reader.readAll();
    } catch (const NotRegularFileError &) {
        throw CustomIconError(QStringLiteral("«%1» — не обычный файл").arg(source));
    } catch (const FileTooLargeError &) {
        // Both values are filled in by one arg call, so a "%2" within the file name is not
        // mistaken for a placeholder. The limit prints as 8.
        throw CustomIconError(
            QStringLiteral("файл «%1» больше %2 МБ").arg(source, QString::number(maxImageBytes / (1024 * 1024))));
    } catch (const FileError &error) {
        throw CustomIconError(QStringLiteral("файл «%1» не читается: %2").arg(source, error.userReason()));
    }
}

} // namespace

QString defaultFolder()
{
    return XdgPaths::applicationDataDirectory() + QStringLiteral("/CustomIcons");
}

bool isSupportedImage(const QString &path)
{
    static const QStringList extensions
        = { QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("svg") };
    return extensions.contains(lowerCaseExtension(path));
}

QString store(const QString &source, const QString &folder, const QString &baseName)
{
    if (!isSupportedImage(source))
        throw CustomIconError(QStringLiteral("выберите изображение PNG, JPEG или SVG"));
    // The name becomes part of a path: a slash could lead out of the folder, and a leading full
    // stop would make a hidden file.
    if (baseName.isEmpty() || baseName.contains(QLatin1Char('/')) || baseName.startsWith(QLatin1Char('.')))
        throw CustomIconError(QStringLiteral("недопустимое имя иконки «%1»").arg(baseName));
    if (!XdgPaths::ensurePrivateDirectory(folder))
        throw CustomIconError(QStringLiteral("не удалось создать папку «%1»").arg(folder));

    const QString fileName = baseName + QLatin1Char('.') + lowerCaseExtension(source);
    const QString destination = QDir::cleanPath(folder) + QLatin1Char('/') + fileName;
    // Picking the icon a tab already has must not touch it. Compared through the folder's real
    // path, so that a link standing at the destination is replaced by a copy rather than kept.
    const QString sourceItself = QFileInfo(source).canonicalFilePath();
    // A source that does not exist has an empty canonical path; it skips this comparison and
    // readImage then reports the failure.
    if (!sourceItself.isEmpty() && sourceItself == QDir(folder).canonicalPath() + QLatin1Char('/') + fileName)
        return destination;

    const QByteArray bytes = readImage(source);
    try {
        AtomicFile::write(destination, bytes);
    } catch (const FileError &error) {
        throw CustomIconError(QStringLiteral("не удалось записать «%1»: %2").arg(destination, error.userReason()));
    }
    return destination;
}

} // namespace CustomIconStore

} // namespace Quorvel
