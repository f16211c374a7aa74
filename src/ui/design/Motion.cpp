#include "ui/design/Motion.h"

#include <QPointF>
#include <QtMath>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Quorvel {

namespace {

// The longest a spring animation plays: a spring that hardly damps still ends, at rest.
constexpr qreal longestAnimationSeconds = 5;

// sin(rate·t)/rate, which tends to t as the rate vanishes (no division by zero at the critical
// damping), and likewise sinh(rate·t)/rate.
qreal sinOverRate(qreal rate, qreal seconds)
{
    const qreal angle = rate * seconds;
    return std::abs(angle) < 1e-8 ? seconds : std::sin(angle) / rate;
}

qreal sinhOverRate(qreal rate, qreal seconds)
{
    const qreal angle = rate * seconds;
    return std::abs(angle) < 1e-8 ? seconds : std::sinh(angle) / rate;
}

// How far a spring of natural frequency omega and damping fraction zeta (both positive) still is
// from rest after seconds, as a fraction of the whole way: x'' + 2ζωx' + ω²x = 0 with x(0) = 1 and
// x'(0) = 0, solved in closed form.
qreal remaining(qreal omega, qreal zeta, qreal seconds)
{
    const qreal decay = zeta * omega;
    if (zeta < 1) {
        const qreal ringing = omega * std::sqrt((1 - zeta) * (1 + zeta));
        return std::exp(-decay * seconds) * (std::cos(ringing * seconds) + decay * sinOverRate(ringing, seconds));
    }
    const qreal spread = omega * std::sqrt((zeta - 1) * (zeta + 1)); // 0 when critically damped
    if (spread * seconds < 1)
        return std::exp(-decay * seconds) * (std::cosh(spread * seconds) + decay * sinhOverRate(spread, seconds));
    // Later, as the sum of the slow and the fast decay, which cannot overflow as cosh would. The slow
    // rate is ζω − spread, written so that it keeps its precision for large ζ.
    const qreal slow = omega / (zeta + std::sqrt((zeta - 1) * (zeta + 1)));
    const qreal fast = decay + spread;
    return (fast * std::exp(-slow * seconds) - slow * std::exp(-fast * seconds)) / (2 * spread);
}

} // namespace

qreal Spring::position(qreal seconds) const
{
    if (seconds <= 0)
        return 0;
    if (response <= 0)
        return 1;
    return 1 - remaining(2 * M_PI / response, std::max(dampingFraction, 0.0), seconds);
}

qreal Spring::settlingSeconds(qreal tolerance) const
{
    if (response <= 0 || tolerance >= 1)
        return 0;
    const qreal omega = 2 * M_PI / response;
    const qreal zeta = std::max(dampingFraction, 0.0);
    if (zeta == 0 || tolerance <= 0)
        return std::numeric_limits<qreal>::infinity();
    // A bound of the distance from rest that only ever falls. Without overshoot the distance itself
    // falls. A ringing spring's swings stay under its decay envelope, e^(−ζωt)/√(1−ζ²), and, since
    // |sin(at)/a| ≤ t, under e^(−ζωt)(1 + ζωt) too, which keeps springs just short of the critical
    // damping from settling much later than the critical one.
    const auto bound = [omega, zeta](qreal seconds) {
        if (zeta >= 1)
            return remaining(omega, zeta, seconds);
        const qreal decay = zeta * omega;
        const qreal envelope = std::min(1 / std::sqrt((1 - zeta) * (1 + zeta)), 1 + decay * seconds);
        return std::exp(-decay * seconds) * envelope;
    };
    qreal late = 1 / (zeta * omega);
    while (bound(late) > tolerance)
        late *= 2;
    qreal early = 0;
    for (int step = 0; step < 64 && late - early > 1e-9 * late; ++step) {
        const qreal middle = (early + late) / 2;
        (bound(middle) > tolerance ? early : late) = middle;
    }
    return late;
}

QEasingCurve Motion::easeOut()
{
    return cubic(0, 0, 0.58, 1);
}

QEasingCurve Motion::cubic(qreal x1, qreal y1, qreal x2, qreal y2)
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(x1, y1), QPointF(x2, y2), QPointF(1, 1));
    return curve;
}

qreal Timing::seconds() const
{
    if (kind == Kind::curve)
        return std::max<qreal>(curveSeconds, 0);
    return std::min(spring.settlingSeconds(), longestAnimationSeconds);
}

int Timing::milliseconds() const
{
    return qCeil(seconds() * 1000);
}

qreal Timing::position(qreal at) const
{
    if (kind == Kind::spring)
        return spring.position(at);
    if (at <= 0)
        return 0;
    if (at >= curveSeconds)
        return 1;
    return Motion::cubic(x1, y1, x2, y2).valueForProgress(at / curveSeconds);
}

QVariantAnimation *Timing::animation(QObject *parent) const
{
    QVariantAnimation *animation = nullptr;
    if (kind == Kind::spring) {
        animation = new SpringAnimation(spring.response, spring.dampingFraction, parent);
    } else {
        animation = new QVariantAnimation(parent);
        animation->setDuration(milliseconds());
        animation->setEasingCurve(Motion::cubic(x1, y1, x2, y2));
    }
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    return animation;
}

SpringAnimation::SpringAnimation(qreal response, qreal dampingFraction, QObject *parent)
    : QVariantAnimation(parent)
    , m_spring { response, dampingFraction }
{
    setDuration(Timing(m_spring).milliseconds());
    setEasingCurve(QEasingCurve::Linear);
}

QVariant SpringAnimation::interpolated(const QVariant &from, const QVariant &to, qreal progress) const
{
    // The last frame lands exactly at rest, whatever the spring's remaining thousandth.
    const qreal position = progress >= 1 ? 1 : m_spring.position(progress * duration() / 1000.0);
    const qreal start = from.toReal();
    return start + (to.toReal() - start) * position;
}

} // namespace Quorvel
