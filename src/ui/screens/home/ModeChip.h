#pragma once

#include "model/Records.h"
#include "ui/design/KeyboardFocus.h"

#include <QAbstractButton>

namespace Quorvel {

class ButtonFeedback;
class AnimatedValue;

// One mode as a tile of the home page: its symbol, name, tab count and shortcut, and a dot while
// it is the active mode. Hovering fills it and, unless motion is reduced, lifts it a little; the
// active tile lies on the aurora with a strong outline. Updated in place with setMode/setActive.
class ModeChip : public QAbstractButton {
    Q_OBJECT

public:
    ModeChip(const WorkMode &mode, bool active, QWidget *parent = nullptr);

    // The mode it shows, its name cut to what the tile shows.
    const WorkMode &mode() const { return m_mode; }
    void setMode(const WorkMode &mode);
    bool isActive() const { return m_active; }
    // Animated: the fill and the dot come on the tile's own spring; otherwise at once.
    void setActive(bool active, bool animated = true);
    bool isHovered() const;
    // How far the hover fill has come in, 0 to 1.
    qreal hoverProgress() const;
    // How much larger than at rest the tile is drawn now (1 at rest).
    qreal hoverScale() const;

    // The second line as drawn at the tile's present width: the tab count and the hot key.
    QString shownDetail() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return false; }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void refreshAccessibleName();
    // The sizes depend on the mode's texts only: a grid asks for them many times in one layout.
    void measure();

    WorkMode m_mode;
    QSize m_sizeHint;
    QSize m_minimumSizeHint;
    bool m_active;
    qreal m_activeProgress;
    KeyboardFocus *m_focus = new KeyboardFocus(this);
    ButtonFeedback *m_feedback;
    AnimatedValue *m_activation;
};

} // namespace Quorvel
