/*
 * Brings a widget's picture into place through a graphics effect. Playing an entrance installs a
 * new effect in its starting state, then runs an animation from 0 to 1 whose values become the
 * offset, scale and opacity the effect draws with. When the animation finishes, the effect is
 * taken off again.
 */
#include "ui/design/EntranceMotion.h"

#include "ui/design/Motion.h"
#include "ui/design/Theme.h"

#include <QPainter>
#include <QPointer>
#include <QWidget>

namespace Quorvel {

namespace {
constexpr int reducedFadeMilliseconds = 200;
}

void EntranceEffect::set(QPointF offset, qreal scale, qreal opacity)
{
    m_offset = offset;
    m_scale = scale;
    m_opacity = opacity;
    update();
}

QRectF EntranceEffect::boundingRectFor(const QRectF &rect) const
{
    // Room for the picture on its way in, so it is not cut at the widget's own edges.
    const QRectF scaled(rect.center() - QPointF(rect.width(), rect.height()) * m_scale / 2,
        QSizeF(rect.width(), rect.height()) * m_scale);
    // The resting rect stays included: 100 × 40 at scale 0.9 and offset (0, 12) needs 100 × 50.
    return rect.united(scaled.translated(m_offset));
}

void EntranceEffect::draw(QPainter *painter)
{
    QPoint origin;
    const QPixmap picture = sourcePixmap(Qt::LogicalCoordinates, &origin, QGraphicsEffect::NoPad);
    if (picture.isNull())
        return;
    // Measured in logical units like origin, so the centre is right on high-density screens too.
    const QRectF place(origin, picture.deviceIndependentSize());
    painter->save();
    painter->setOpacity(painter->opacity() * m_opacity);
    // Points go through these steps from last to first: the centre moves to zero, is scaled there,
    // then moves back with the offset added, so scaling alone does not shift the picture.
    painter->translate(place.center() + m_offset);
    painter->scale(m_scale, m_scale);
    painter->translate(-place.center());
    painter->drawPixmap(origin, picture);
    painter->restore();
}

void Entrance::play(QWidget *widget) const
{
    if (!widget)
        return;
    const bool reduced = Theme::reducesMotionFor(widget);
    auto *effect = new EntranceEffect(widget);
    widget->setGraphicsEffect(effect); // replaces (and deletes) an entrance still running
    // The animation is a child of the effect, so replacing the effect ends its animation as well.
    auto *animation = reduced ? new QVariantAnimation(effect) : new SpringAnimation(response, damping, effect);
    if (reduced)
        animation->setDuration(reducedFadeMilliseconds);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    const QPointF from = reduced ? QPointF() : offset;
    const qreal startScale = reduced ? 1 : scale;
    // Set before the start, so the widget is not painted in place before its entrance.
    effect->set(from, startScale, 0);
    QObject::connect(animation, &QVariantAnimation::valueChanged, effect, [=](const QVariant &value) {
        const qreal progress = value.toReal();
        // A spring may pass 1. At 1.05 an offset of 12 becomes -0.6 and a scale of 0.9 becomes
        // 1.005, a slight overshoot, while opacity has to stay within 0 to 1.
        effect->set(from * (1 - progress), startScale + (1 - startScale) * progress, std::clamp(progress, 0.0, 1.0));
    });
    // Once in place the picture needs no effect: drawing stays as cheap as ever.
    QObject::connect(animation, &QVariantAnimation::finished, widget, [widget = QPointer<QWidget>(widget), effect] {
        if (widget && widget->graphicsEffect() == effect)
            widget->setGraphicsEffect(nullptr);
    });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace Quorvel
