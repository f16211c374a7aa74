#pragma once

#include "storage/FilePanelService.h"

class QFileDialog;
class QWidget;

namespace Quorvel {

// The file panels as application-modal Qt file dialogs.
class FileDialogPanelService final : public FilePanelService {
public:
    explicit FileDialogPanelService(QWidget *parent = nullptr);

    // Gives a dialog the title, mode, name filters and, for saving, the suggested name and default
    // suffix of the panel.
    static void configure(QFileDialog &dialog, const FilePanelSettings &settings);

protected:
    std::optional<QString> choosePath(const FilePanelSettings &settings) override;

private:
    QWidget *m_parent;
};

} // namespace Quorvel
