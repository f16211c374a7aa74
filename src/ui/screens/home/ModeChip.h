#pragma once

#include "model/Records.h"

#include <QAbstractButton>

class QVariantAnimation;

namespace Quorvel {

class QuorvelInteractiveButtonStyle;
class SpringAnimation;

// One mode as a tile of the home page: its symbol, name, tab count and shortcut, and a dot while
// it is the active mode. Hovering fills it and, unless motion is reduced, lifts it a little; the
// active tile lies on the aurora with a strong outline. Updated in place with setMode/setActive.
class ModeChip : public QAbstractButton {
    Q_OBJECT

public:
    ModeChip(const WorkMode &mode, bool active, QWidget *parent = nullptr);

    const WorkMode &mode() const { return m_mode; }
    void setMode(const WorkMode &mode);
    bool isActive() const { return m_active; }
    void setActive(bool active);
    bool isHovered() const { return m_hovered; }
    // How far the hover fill has come in, 0 to 1.
    qreal hoverProgress() const { return m_hoverProgress; }
    // How much larger than at rest the tile is drawn now (1 at rest).
    qreal hoverScale() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return false; }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void setHovered(bool hovered);
    void refreshAccessibleName();

    WorkMode m_mode;
    bool m_active;
    bool m_hovered = false;
    bool m_keyboardFocus = false;
    qreal m_hoverProgress = 0;
    qreal m_activeProgress;
    QuorvelInteractiveButtonStyle *m_pressStyle;
    QVariantAnimation *m_hover;
    SpringAnimation *m_activation;
};

} // namespace Quorvel
