#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace Quorvel {

// What one save or open panel shows. Name filters use the "Description (*.ext)" form.
struct FilePanelSettings {
    enum class Kind { save, open };
    enum class Document { backup, modeTemplate, image };

    Kind kind = Kind::open;
    Document document = Document::backup;
    QString title;
    QStringList nameFilters;
    QString defaultSuffix; // save panels: appended when the user types a name without it
    QString suggestedName; // save panels
    bool canCreateFolders = false;

    bool operator==(const FilePanelSettings &) const = default;
};

// The only place where backup and template bytes meet the disk, and where images for custom icons
// are picked. The panels themselves are asked for through choosePath(); writing and reading are the
// same for every implementation: writes are atomic and owner-only; reads take regular files only
// and refuse one larger than its format accepts with the format's error.
class FilePanelService {
public:
    virtual ~FilePanelService() = default;

    static FilePanelSettings saveBackupSettings(const QString &suggestedName);
    static FilePanelSettings readBackupSettings();
    static FilePanelSettings saveTemplateSettings(const QString &suggestedName);
    static FilePanelSettings readTemplateSettings();
    static FilePanelSettings chooseImageSettings();

    // Nothing when the user cancelled. Throw FileError when writing fails (an existing file is
    // left as it was).
    std::optional<QString> saveBackup(const QByteArray &bytes, const QString &suggestedName);
    std::optional<QString> saveTemplate(const QByteArray &bytes, const QString &suggestedName);

    // The open panels: the path the user picked, nothing when cancelled. Nothing is read here: the
    // file may be large, so readChosen() reads it where the caller likes, off the main thread.
    std::optional<QString> chooseBackup();
    std::optional<QString> chooseTemplate();

    // Reads a file picked in an open panel, on any thread. Only a regular file is read (a link to
    // one is followed): a pipe, a device or a folder throws NotRegularFileError at once, without
    // waiting for a writer. A file larger than its format accepts throws the format's error
    // (BackupError, ModeTemplateError) before it is read; other failures throw FileError.
    static QByteArray readChosen(const QString &path, FilePanelSettings::Document document);

    // The path of a PNG, JPEG or SVG image (the extension in any letter case) the user picked;
    // nothing when cancelled. Nothing is read here: copying the image is CustomIconStore's.
    std::optional<QString> chooseImage();

protected:
    // Shows the panel modally; returns the chosen path, or nothing when cancelled.
    virtual std::optional<QString> choosePath(const FilePanelSettings &settings) = 0;

private:
    std::optional<QString> save(const FilePanelSettings &settings, const QByteArray &bytes);
    std::optional<QString> choose(const FilePanelSettings &settings);
};

// Answers the panels from a script, for tests of everything that uses them.
class ScriptedFilePanelService final : public FilePanelService {
public:
    // Each panel takes the next answer; an empty answer (or none left) is a cancel.
    QList<std::optional<QString>> answers;
    QList<FilePanelSettings> shownPanels;

protected:
    std::optional<QString> choosePath(const FilePanelSettings &settings) override;
};

} // namespace Quorvel
