#pragma once

#include "model/Records.h"
#include "ui/design/KeyboardFocus.h"

#include <QAbstractButton>

class QGraphicsOpacityEffect;
class QHBoxLayout;

namespace Quorvel {

class DragHandle;
class ModeSymbolView;
class ButtonFeedback;
class TokenLabel;

// One mode in the library's list: grip, symbol, name (with "АРХИВ" when archived), subtitle and a
// dot for the active mode, indented by its depth. Clicking selects it. A row takes text drops of a
// mode's identifier; what happens with them is the view's (rowDropped).
class ModeListRow : public QAbstractButton {
    Q_OBJECT

public:
    struct Shown {
        WorkMode mode;
        QString subtitle;
        int depth = 0;
        bool isSelected = false;
        bool isActive = false;
    };

    explicit ModeListRow(const Shown &shown, QWidget *parent = nullptr);

    const QUuid &modeID() const { return m_shown.mode.id; }
    const Shown &shown() const { return m_shown; }
    void display(const Shown &shown);

    DragHandle *handle() const { return m_handle; }
    TokenLabel *nameLabel() const { return m_name; }
    TokenLabel *subtitleLabel() const { return m_subtitle; }
    bool showsArchiveBadge() const;
    bool showsActiveDot() const;
    qreal opacity() const;

Q_SIGNALS:
    void rowDropped(const QUuid &droppedID, const QUuid &targetID);
    // Alt+Up / Alt+Down and Up / Down on the focused row.
    void moveRequested(int offset);
    void focusStepRequested(int offset);
    void focusEntered();

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    Shown m_shown;
    QHBoxLayout *m_layout;
    DragHandle *m_handle;
    ModeSymbolView *m_symbol;
    TokenLabel *m_name;
    TokenLabel *m_badge;
    TokenLabel *m_subtitle;
    QWidget *m_dot;
    QGraphicsOpacityEffect *m_fade;
    ButtonFeedback *m_press;
    KeyboardFocus *m_focus = new KeyboardFocus(this);
};

} // namespace Quorvel
