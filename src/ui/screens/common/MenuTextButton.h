#pragma once

#include "ui/design/KeyboardFocus.h"
#include <QToolButton>

class QPainter;

namespace Quorvel {

class ButtonFeedback;
struct QuorvelPalette;

// A borderless menu button: its text and a small chevron at their natural size, the tertiary fill
// while hovered or open, a ring while focused. Click, Space or Return drops the menu.
class MenuTextButton : public QToolButton {
    Q_OBJECT

public:
    explicit MenuTextButton(const QString &text, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    static constexpr int horizontalPadding = 8;
    static constexpr int verticalPadding = 5;
    static constexpr int chevronSpacing = 5;
    static constexpr qreal chevronPointSize = 9;

protected:
    void paintEvent(QPaintEvent *event) override;
    // What is drawn over the fill and the ring: the text and the chevron.
    virtual void paintContent(QPainter &painter, const QuorvelPalette &tokens);
    void keyPressEvent(QKeyEvent *event) override;
    bool event(QEvent *event) override;

private:
    ButtonFeedback *m_feedback;
    KeyboardFocus *m_focus = new KeyboardFocus(this);
};

} // namespace Quorvel
