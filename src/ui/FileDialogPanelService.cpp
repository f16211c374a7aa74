/*
 * Shows a file dialog for a panel's settings and returns the chosen path, or nothing when the user
 * backs out. choosePath builds a fresh dialog each time, lets configure set it up from folder(),
 * and remembers the chosen file's folder for the next one.
 */
#include "ui/FileDialogPanelService.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace Quorvel {

FileDialogPanelService::FileDialogPanelService(QWidget *parent)
    : m_parent(parent)
{
}

QString FileDialogPanelService::folder() const
{
    // A folder removed since is no place to start.
    if (!m_lastFolder.isEmpty() && QFileInfo(m_lastFolder).isDir())
        return m_lastFolder;
    return QDir::homePath();
}

void FileDialogPanelService::configure(QFileDialog &dialog, const FilePanelSettings &settings, const QString &folder)
{
    const bool saving = settings.kind == FilePanelSettings::Kind::save;
    dialog.setWindowTitle(settings.title);
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.setAcceptMode(saving ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(saving ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setNameFilters(settings.nameFilters);
    // A read-only dialog offers no "new folder".
    dialog.setOption(QFileDialog::ReadOnly, !settings.canCreateFolders);
    dialog.setDirectory(folder);
    // Only a save dialog proposes a name; the default suffix completes a name typed without one.
    if (saving) {
        dialog.setDefaultSuffix(settings.defaultSuffix);
        dialog.selectFile(settings.suggestedName);
    }
}

std::optional<QString> FileDialogPanelService::choosePath(const FilePanelSettings &settings)
{
    QFileDialog dialog(m_parent);
    configure(dialog, settings, folder());
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QStringList chosen = dialog.selectedFiles();
    // An accepted dialog without a path counts as cancelled. Either way out leaves the remembered
    // folder as it was.
    if (chosen.isEmpty() || chosen.first().isEmpty())
        return std::nullopt;
    m_lastFolder = QFileInfo(chosen.first()).absolutePath();
    return chosen.first();
}

} // namespace Quorvel
