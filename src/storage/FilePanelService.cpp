/*
 * Describes the save and open panels for backups, mode templates and icon images, and moves bytes
 * between the chosen files and the caller. The save and choose calls build their settings and go
 * through choose(), which asks the virtual choosePath() and folds the ways of cancelling into
 * nothing. Saving writes within the same call. Opening returns just a path, which the caller
 * passes to readChosen() with the matching document kind, as that picks the size limit and the
 * error type.
 */
#include "storage/FilePanelService.h"

#include "platform/AtomicFile.h"
#include "storage/BackupError.h"
#include "storage/EncryptedBackupService.h"
#include "storage/ModeTemplateService.h"
#include "storage/RegularFileReader.h"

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
    // The values are positional and must follow the field order of FilePanelSettings: suffix and
    // suggested name are both strings, so swapping them would still compile.
    return { FilePanelSettings::Kind::save, FilePanelSettings::Document::backup,
        QStringLiteral("Экспорт резервной копии Quorvel"), { backupFilter }, QStringLiteral("quorvelbackup"),
        suggestedName, true };
}

FilePanelSettings FilePanelService::readBackupSettings()
{
    // Suffix and name stay empty because only save panels use them; the second filter lets the
    // user pick a backup whose extension was changed.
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

std::optional<QString> FilePanelService::saveTemplate(const QByteArray &bytes, const QString &suggestedName)
{
    return save(saveTemplateSettings(suggestedName), bytes);
}

std::optional<QString> FilePanelService::chooseBackup()
{
    return choose(readBackupSettings());
}

std::optional<QString> FilePanelService::chooseTemplate()
{
    return choose(readTemplateSettings());
}

std::optional<QString> FilePanelService::chooseImage()
{
    return choose(chooseImageSettings());
}

std::optional<QString> FilePanelService::choose(const FilePanelSettings &settings)
{
    const std::optional<QString> path = choosePath(settings);
    // An empty path counts as a cancel too, so save() never tries to write to a file without a
    // name.
    if (!path || path->isEmpty())
        return std::nullopt;
    return path;
}

std::optional<QString> FilePanelService::save(const FilePanelSettings &settings, const QByteArray &bytes)
{
    const std::optional<QString> path = choose(settings);
    // A cancel skips the write and returns nothing; a failed write leaves by exception, so a
    // returned path means the bytes were written.
    if (path)
        AtomicFile::write(*path, bytes);
    return path;
}

QByteArray FilePanelService::readChosen(const QString &path, FilePanelSettings::Document document)
{
    const bool backup = document == FilePanelSettings::Document::backup;
    try {
        // The panels offer any file, and a pipe or a device may stand under any name: opening
        // one must neither wait for a writer nor stream without end.
        RegularFileReader file(path, RegularFileReader::FinalLink::follow,
            backup ? EncryptedBackupService::largestFile : ModeTemplateService::largestFile);
        return file.readAll();
    } catch (const FileTooLargeError &) {
        if (backup)
            throw BackupError(BackupError::Code::invalidArchive);
        throw ModeTemplateError();
    }
}

std::optional<QString> ScriptedFilePanelService::choosePath(const FilePanelSettings &settings)
{
    // Recorded before the answer is looked up, so a cancelled panel is listed too. With answers
    // "/a" and nullopt, the first panel gets "/a", the second cancels, and a third finds the list
    // empty and cancels as well.
    shownPanels.append(settings);
    if (answers.isEmpty())
        return std::nullopt;
    return answers.takeFirst();
}

} // namespace Quorvel
