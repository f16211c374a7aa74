#pragma once

#include "model/Records.h"
#include "ui/design/KeyboardFocus.h"

#include <QWidget>

class QComboBox;
class QHBoxLayout;
class QLineEdit;

namespace Quorvel {

class BrandIconView;
class DragHandle;
class ElidedLabel;
class IconButton;
class ModeEditorModel;
class TokenLabel;

// One tab of the editor's list: its box, grip, icon, editable title over its address, role, group
// and icon and remove buttons. A row stays the same widget for as long as its tab is in the draft
// and takes changes in place, so typing in it keeps focus, cursor and text.
class ModeEditorTabRow : public QWidget {
    Q_OBJECT

public:
    ModeEditorTabRow(ModeEditorModel &model, const BrowserTab &tab, QWidget *parent = nullptr);

    const QUuid &tabID() const { return m_tab.id; }
    // The row's controls in reading order, for the sheet's tab order.
    QList<QWidget *> focusOrder() const;
    void display(const BrowserTab &tab, bool selected, bool first);

    IconButton *selectionBox() const { return m_box; }
    DragHandle *handle() const { return m_handle; }
    BrandIconView *icon() const { return m_icon; }
    QLineEdit *titleField() const { return m_title; }
    QString urlText() const;
    QComboBox *rolePicker() const { return m_role; }
    QLineEdit *groupField() const { return m_group; }
    IconButton *iconButton() const { return m_chooseIcon; }
    IconButton *removeButton() const { return m_remove; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void moveWithNeighbour(bool up);

    ModeEditorModel &m_model;
    BrowserTab m_tab;
    bool m_selected = false;
    bool m_first = true;
    IconButton *m_box;
    DragHandle *m_handle;
    BrandIconView *m_icon;
    QLineEdit *m_title;
    ElidedLabel *m_url;
    QComboBox *m_role;
    QLineEdit *m_group;
    IconButton *m_chooseIcon;
    IconButton *m_remove;
    QHBoxLayout *m_layout;
    KeyboardFocus *m_focus = new KeyboardFocus(this);
};

} // namespace Quorvel
