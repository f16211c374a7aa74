/*
 * Turns a button's hover and press into two levels that its painting code reads. Hover arrives
 * through an event filter and press through the button's signals; both go to follow, which moves a
 * level towards 0 or 1 and repaints the button. At rest both levels head for 0. scale, opacity and
 * mixed turn the current levels into a look, so they belong in the button's paint code.
 */
#include "ui/design/ButtonFeedback.h"

#include "ui/design/Theme.h"

#include <QAbstractButton>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <algorithm>

namespace Quorvel {

ButtonFeedback::ButtonFeedback(QAbstractButton *button, Timing hover, PressLook press)
    : QObject(button)
    , m_button(button)
    , m_hover(hover)
    , m_press(press)
{
    button->installEventFilter(this);
    connect(
        button, &QAbstractButton::pressed, this, [this] { follow(m_pressAnimation, m_press.timing, m_pressLevel, 1); });
    connect(button, &QAbstractButton::released, this,
        [this] { follow(m_pressAnimation, m_press.timing, m_pressLevel, 0); });
}

bool ButtonFeedback::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_button) {
        switch (event->type()) {
        // Both event kinds can arrive for one pointer move; setHovered ignores the repeat, so the
        // fade does not restart.
        case QEvent::HoverEnter:
        case QEvent::Enter:
            setHovered(true);
            break;
        case QEvent::HoverLeave:
        case QEvent::Leave:
            setHovered(false);
            break;
        default:
            break;
        }
    }
    // The event is only observed and still goes on to the button.
    return QObject::eventFilter(watched, event);
}

void ButtonFeedback::setHovered(bool hovered)
{
    if (hovered == m_hovered)
        return;
    m_hovered = hovered;
    follow(m_hoverAnimation, m_hover, m_hoverLevel, hovered ? 1 : 0);
}

void ButtonFeedback::follow(QVariantAnimation *&animation, const Timing &timing, qreal &level, qreal target)
{
    // The former run goes first, or two animations would write the same level. A finished one also
    // stays until this point.
    delete animation;
    animation = nullptr;
    if (!m_button)
        return;
    // The level's address tells press from hover, so the exemption from reduced motion applies to
    // the press alone.
    const bool keepsMotion = &level == &m_pressLevel && m_press.keepsMotionWhenReduced;
    const bool reduced = !keepsMotion && Theme::reducesMotionFor(m_button);
    if (timing.seconds() <= 0 || reduced) {
        level = target;
        m_button->update();
        return;
    }
    // From wherever the level stands now, so that a quick leave turns the hover back smoothly.
    const qreal from = level;
    animation = timing.animation(this);
    // level is captured by reference and must be a member of this object, since the lambda
    // outlives the call. Leaving at 0.6 gives 0.3 when the animation's value is 0.5.
    connect(animation, &QVariantAnimation::valueChanged, this, [this, &level, from, target](const QVariant &value) {
        level = from + (target - from) * value.toReal();
        if (m_button)
            m_button->update();
    });
    animation->start();
}

qreal ButtonFeedback::scale() const
{
    if (m_button && !m_press.keepsMotionWhenReduced && Theme::reducesMotionFor(m_button))
        return 1.0;
    // With a press scale of 0.96, a level of 0.5 gives 0.98. The level is not clamped here, unlike
    // in opacity, so a timing that overshoots shows in the size.
    return 1.0 - (1.0 - m_press.scale) * m_pressLevel;
}

qreal ButtonFeedback::opacity() const
{
    return 1.0 - (1.0 - m_press.opacity) * std::clamp(m_pressLevel, 0.0, 1.0);
}

void ButtonFeedback::transform(QPainter &painter, const QRectF &rect) const
{
    const qreal s = scale();
    if (s != 1.0) {
        // Scaling happens around the origin, so the centre is moved there and back to keep the
        // button in place.
        painter.translate(rect.center());
        painter.scale(s, s);
        painter.translate(-rect.center());
    }
    // Multiplies the opacity already set. Nothing is saved or restored here: the caller must do
    // that if it draws on with the same painter.
    painter.setOpacity(painter.opacity() * opacity());
}

QColor ButtonFeedback::mixed(const QColor &rest, const QColor &hovered) const
{
    // Mixed with premultiplied alpha, so that a clear colour at rest brings in only the hover colour.
    const float amount = float(std::clamp(m_hoverLevel, 0.0, 1.0));
    const QColor from = rest.toRgb();
    const QColor to = hovered.toRgb();
    const float alpha = from.alphaF() + (to.alphaF() - from.alphaF()) * amount;
    // Returns before channel would divide by a zero alpha.
    if (alpha <= 0)
        return QColor(Qt::transparent);
    const auto channel = [&](float a, float b) {
        // From clear to opaque red at 0.5, alpha is 0.5 and red is 0.5 / 0.5 = 1: pure red at half
        // strength, not a darkened one.
        return (a * from.alphaF() + (b * to.alphaF() - a * from.alphaF()) * amount) / alpha;
    };
    return QColor::fromRgbF(
        channel(from.redF(), to.redF()), channel(from.greenF(), to.greenF()), channel(from.blueF(), to.blueF()), alpha);
}

void ButtonFeedback::fill(QPainter &painter, const QPainterPath &shape, const QColor &rest, const QColor &hovered) const
{
    const QColor colour = mixed(rest, hovered);
    if (colour.alpha() > 0)
        painter.fillPath(shape, colour);
}

} // namespace Quorvel
