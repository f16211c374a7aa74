#include "ui/design/Motion.h"

#include <QPointF>
#include <QtMath>

namespace Quorvel {

qreal Motion::springPosition(qreal seconds, qreal response, qreal dampingFraction)
{
    const qreal omega = 2 * M_PI / response;
    const qreal decay = dampingFraction * omega;
    const qreal damped = omega * qSqrt(1 - dampingFraction * dampingFraction);
    return 1 - qExp(-decay * seconds) * (qCos(damped * seconds) + decay / damped * qSin(damped * seconds));
}

qreal Motion::springSettlingSeconds(qreal response, qreal dampingFraction)
{
    return qLn(1000.0) / (dampingFraction * 2 * M_PI / response);
}

QEasingCurve Motion::easeOut()
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
    return curve;
}

SpringAnimation::SpringAnimation(qreal response, qreal dampingFraction, QObject *parent)
    : QVariantAnimation(parent)
    , m_response(response)
    , m_damping(dampingFraction)
{
    setDuration(qCeil(Motion::springSettlingSeconds(response, dampingFraction) * 1000));
    setEasingCurve(QEasingCurve::Linear);
}

QVariant SpringAnimation::interpolated(const QVariant &from, const QVariant &to, qreal progress) const
{
    // The last frame lands exactly at rest, whatever the spring's remaining thousandth.
    const qreal position
        = progress >= 1 ? 1 : Motion::springPosition(progress * duration() / 1000.0, m_response, m_damping);
    const qreal start = from.toReal();
    return start + (to.toReal() - start) * position;
}

} // namespace Quorvel
