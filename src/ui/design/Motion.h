#pragma once

#include <QEasingCurve>
#include <QVariantAnimation>

namespace Quorvel {

namespace Motion {

// A damped spring released from 0 towards 1: its position after seconds, for a response (the
// period of the undamped spring) and a damping fraction below 1.
qreal springPosition(qreal seconds, qreal response, qreal dampingFraction);
// When the spring is within a thousandth of its rest.
qreal springSettlingSeconds(qreal response, qreal dampingFraction);
// The standard ease-out cubic (0, 0, 0.58, 1).
QEasingCurve easeOut();

} // namespace Motion

// A QVariantAnimation of qreal values that moves like a damped spring instead of along an easing
// curve; its duration is the spring's settling time.
class SpringAnimation : public QVariantAnimation {
    Q_OBJECT

public:
    SpringAnimation(qreal response, qreal dampingFraction, QObject *parent = nullptr);

protected:
    QVariant interpolated(const QVariant &from, const QVariant &to, qreal progress) const override;

private:
    qreal m_response;
    qreal m_damping;
};

} // namespace Quorvel
