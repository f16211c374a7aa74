#include "ui/FileDialogPanelService.h"

#include <QFileDialog>

namespace Quorvel {

FileDialogPanelService::FileDialogPanelService(QWidget *parent)
    : m_parent(parent)
{
}

void FileDialogPanelService::configure(QFileDialog &dialog, const FilePanelSettings &settings)
{
    const bool saving = settings.kind == FilePanelSettings::Kind::save;
    dialog.setWindowTitle(settings.title);
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.setAcceptMode(saving ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(saving ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setNameFilters(settings.nameFilters);
    // A read-only dialog offers no "new folder".
    dialog.setOption(QFileDialog::ReadOnly, !settings.canCreateFolders);
    if (saving) {
        dialog.setDefaultSuffix(settings.defaultSuffix);
        dialog.selectFile(settings.suggestedName);
    }
}

std::optional<QString> FileDialogPanelService::choosePath(const FilePanelSettings &settings)
{
    QFileDialog dialog(m_parent);
    configure(dialog, settings);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty() || chosen.first().isEmpty())
        return std::nullopt;
    return chosen.first();
}

} // namespace Quorvel
