/*
 * Turns a button's pressed and released signals into one progress value, 0 at rest and 1 when
 * held, and derives scale and opacity from it on demand. Each animation step stores the progress
 * and asks for a repaint, and transform() applies the result to a painter.
 */
#include "ui/design/QuorvelInteractiveButtonStyle.h"

#include "ui/design/Motion.h"
#include "ui/design/Theme.h"

#include <QAbstractButton>
#include <QPainter>

namespace Quorvel {

QuorvelInteractiveButtonStyle::QuorvelInteractiveButtonStyle(QAbstractButton *button)
    : QObject(button)
    , m_button(button)
    , m_animation(new SpringAnimation(0.2, 0.82, this))
{
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_progress = value.toReal();
        if (m_button)
            m_button->update();
    });
    connect(button, &QAbstractButton::pressed, this, [this] { follow(true); });
    connect(button, &QAbstractButton::released, this, [this] { follow(false); });
}

void QuorvelInteractiveButtonStyle::follow(bool pressed)
{
    const qreal target = pressed ? 1 : 0;
    m_animation->stop();
    if (Theme::reducesMotionFor(m_button)) {
        m_progress = target;
        m_button->update();
        return;
    }
    // Starting from the current progress lets a release halfway through a press turn back without
    // a jump.
    m_animation->setStartValue(m_progress);
    m_animation->setEndValue(target);
    m_animation->start();
}

qreal QuorvelInteractiveButtonStyle::scale() const
{
    if (Theme::reducesMotionFor(m_button))
        return 1.0;
    return 1.0 - (1.0 - pressedScale) * m_progress;
}

qreal QuorvelInteractiveButtonStyle::opacity() const
{
    // A spring may overshoot: at a progress of -0.1 the unbounded sum would give 1.016, above full
    // opacity. scale() leaves progress unbounded.
    return 1.0 - (1.0 - pressedOpacity) * qBound<qreal>(0, m_progress, 1);
}

void QuorvelInteractiveButtonStyle::transform(QPainter &painter, const QRectF &rect) const
{
    const qreal s = scale();
    painter.translate(rect.center());
    painter.scale(s, s);
    painter.translate(-rect.center());
    painter.setOpacity(painter.opacity() * opacity());
}

} // namespace Quorvel
