#pragma once

#include "storage/FilePanelService.h"

class QFileDialog;
class QWidget;

namespace Quorvel {

// The file panels as application-modal Qt file dialogs. Each opens in the folder of the file last
// chosen in one of them, the home folder until then (never the folder the program was started in).
class FileDialogPanelService final : public FilePanelService {
public:
    explicit FileDialogPanelService(QWidget *parent = nullptr);

    // Gives a dialog the folder it opens in, and the title, mode, name filters and, for saving, the
    // suggested name and default suffix of the panel.
    static void configure(QFileDialog &dialog, const FilePanelSettings &settings, const QString &folder);
    // Where the next dialog opens.
    QString folder() const;

protected:
    std::optional<QString> choosePath(const FilePanelSettings &settings) override;

private:
    QWidget *m_parent;
    QString m_lastFolder;
};

} // namespace Quorvel
