#pragma once

#include "model/Records.h"

#include <QDialog>
#include <QSet>

class QListView;

namespace Quorvel {

class ModeSwitcher;
class QuorvelButton;
class SnapshotTabModel;

// The sheet in which the user picks which tabs of a snapshot go back into its mode. Window-modal
// and of a fixed size; confirming hands the choice to the store's partial restore, which adds the
// tabs without removing any of the mode's own, then closes. Escape or "Отмена" change nothing.
class SnapshotRestoreView : public QDialog {
    Q_OBJECT

public:
    SnapshotRestoreView(ModeSwitcher &switcher, Snapshot snapshot, QSet<QUuid> chosen, QWidget *parent);

    static constexpr QSize fixedSize { 620, 520 };

    const Snapshot &snapshot() const { return m_snapshot; }
    QSet<QUuid> selectedTabIDs() const;
    QListView *tabList() const { return m_list; }
    SnapshotTabModel *tabModel() const { return m_model; }
    QuorvelButton *cancelButton() const { return m_cancel; }
    QuorvelButton *confirmButton() const { return m_confirm; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void confirm();

    ModeSwitcher &m_switcher;
    Snapshot m_snapshot;
    SnapshotTabModel *m_model;
    QListView *m_list;
    QuorvelButton *m_cancel;
    QuorvelButton *m_confirm;
};

} // namespace Quorvel
