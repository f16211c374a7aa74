#include "storage/FilePanelService.h"

#include "platform/AtomicFile.h"
#include "storage/BackupError.h"
#include "storage/ModeTemplateService.h"

namespace Quorvel {

namespace {

const QString backupFilter = QStringLiteral("Резервная копия Quorvel (*.quorvelbackup)");
const QString templateFilter = QStringLiteral("Шаблон режима Quorvel (*.quorvelmode)");
const QString anyFileFilter = QStringLiteral("Все файлы (*)");
// Qt's file dialog matches name filters regardless of letter case, so "*.png" also offers
// "ICON.PNG"; the copy checks the extension the same way.
const QString imageFilter = QStringLiteral("Изображения PNG, JPEG и SVG (*.png *.jpg *.jpeg *.svg)");

} // namespace

FilePanelSettings FilePanelService::saveBackupSettings(const QString &suggestedName)
{
    return { FilePanelSettings::Kind::save, FilePanelSettings::Document::backup,
        QStringLiteral("Экспорт резервной копии Quorvel"), { backupFilter }, QStringLiteral("quorvelbackup"),
        suggestedName, true };
}

FilePanelSettings FilePanelService::readBackupSettings()
{
    return { FilePanelSettings::Kind::open, FilePanelSettings::Document::backup,
        QStringLiteral("Восстановить резервную копию Quorvel"), { backupFilter, anyFileFilter }, {}, {}, false };
}

FilePanelSettings FilePanelService::saveTemplateSettings(const QString &suggestedName)
{
    return { FilePanelSettings::Kind::save, FilePanelSettings::Document::modeTemplate,
        QStringLiteral("Экспорт шаблона Quorvel"), { templateFilter }, QStringLiteral("quorvelmode"), suggestedName,
        true };
}

FilePanelSettings FilePanelService::readTemplateSettings()
{
    return { FilePanelSettings::Kind::open, FilePanelSettings::Document::modeTemplate,
        QStringLiteral("Импорт шаблона Quorvel"), { templateFilter, anyFileFilter }, {}, {}, false };
}

FilePanelSettings FilePanelService::chooseImageSettings()
{
    return { FilePanelSettings::Kind::open, FilePanelSettings::Document::image, QStringLiteral("Выбор иконки"),
        { imageFilter }, {}, {}, false };
}

std::optional<QString> FilePanelService::saveBackup(const QByteArray &bytes, const QString &suggestedName)
{
    return save(saveBackupSettings(suggestedName), bytes);
}

std::optional<FilePanelReading> FilePanelService::readBackup()
{
    return read(readBackupSettings());
}

std::optional<QString> FilePanelService::saveTemplate(const QByteArray &bytes, const QString &suggestedName)
{
    return save(saveTemplateSettings(suggestedName), bytes);
}

std::optional<FilePanelReading> FilePanelService::readTemplate()
{
    return read(readTemplateSettings());
}

std::optional<QString> FilePanelService::chooseImage()
{
    const std::optional<QString> path = choosePath(chooseImageSettings());
    if (!path || path->isEmpty())
        return std::nullopt;
    return path;
}

std::optional<QString> FilePanelService::save(const FilePanelSettings &settings, const QByteArray &bytes)
{
    const std::optional<QString> path = choosePath(settings);
    if (!path || path->isEmpty())
        return std::nullopt;
    AtomicFile::write(*path, bytes);
    return path;
}

std::optional<FilePanelReading> FilePanelService::read(const FilePanelSettings &settings)
{
    const std::optional<QString> path = choosePath(settings);
    if (!path || path->isEmpty())
        return std::nullopt;
    try {
        return FilePanelReading { *path, AtomicFile::read(*path, largestFile) };
    } catch (const FileTooLargeError &) {
        if (settings.document == FilePanelSettings::Document::backup)
            throw BackupError(BackupError::Code::invalidArchive);
        throw ModeTemplateError();
    }
}

std::optional<QString> ScriptedFilePanelService::choosePath(const FilePanelSettings &settings)
{
    shownPanels.append(settings);
    if (answers.isEmpty())
        return std::nullopt;
    return answers.takeFirst();
}

} // namespace Quorvel
