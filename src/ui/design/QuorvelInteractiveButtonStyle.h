#pragma once

#include <QObject>
#include <QPointer>
#include <QRectF>

class QAbstractButton;
class QPainter;

namespace Quorvel {

class SpringAnimation;

// The press feedback of buttons that draw their own look (icon buttons, sidebar items, mode chips,
// library rows): while pressed the button shrinks to 0.975 about its centre and dims to 0.84, on a
// spring (response 0.2 s, damping 0.82). Under reduce motion it only dims, without animation.
class QuorvelInteractiveButtonStyle : public QObject {
    Q_OBJECT

public:
    // Follows button's pressed state; owned by the button.
    explicit QuorvelInteractiveButtonStyle(QAbstractButton *button);

    qreal scale() const;
    qreal opacity() const;
    // Applies the current scale about rect's centre and the opacity; call before painting the look.
    void transform(QPainter &painter, const QRectF &rect) const;

    static constexpr qreal pressedScale = 0.975;
    static constexpr qreal pressedOpacity = 0.84;

private:
    void follow(bool pressed);

    QPointer<QAbstractButton> m_button;
    SpringAnimation *m_animation;
    qreal m_progress = 0;
};

} // namespace Quorvel
