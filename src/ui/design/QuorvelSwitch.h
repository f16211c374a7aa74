#pragma once

#include "ui/design/KeyboardFocus.h"

#include <QAbstractButton>

namespace Quorvel {

class AnimatedValue;

// An on/off switch: a 38 × 22 capsule whose knob slides right when on. Off it sits on the tertiary
// fill inside the controls' edge colour, on it takes the inverse fill. The knob slides over 0.14 s, or jumps
// under reduce motion. The text is its accessible name; screens put their own label beside it.
class QuorvelSwitch : public QAbstractButton {
    Q_OBJECT

public:
    explicit QuorvelSwitch(const QString &accessibleName, QWidget *parent = nullptr);

    QSize sizeHint() const override { return QSize(trackWidth, trackHeight); }
    QSize minimumSizeHint() const override { return sizeHint(); }

    static constexpr int trackWidth = 38;
    static constexpr int trackHeight = 22;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;
    void checkStateSet() override;
    void nextCheckState() override;

private:
    void follow();

    AnimatedValue *m_slide;
    qreal m_position = 0;
    KeyboardFocus *m_focus = new KeyboardFocus(this);
};

} // namespace Quorvel
