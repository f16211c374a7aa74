#pragma once

#include <QEasingCurve>
#include <QVariantAnimation>

namespace Quorvel {

// A damped spring pulling from 0 to 1, released at rest. Its response is the period of the
// undamped spring in seconds; its damping fraction says how it comes to rest: below 1 it overshoots
// and rings out, at 1 (critically damped) it arrives as fast as it can without overshooting, above 1
// it creeps in. Every damping fraction from 0 up is solved exactly; a response of 0 or less is at
// rest at once.
struct Spring {
    qreal response = 0.3;
    qreal dampingFraction = 1.0;

    // Where the spring stands after seconds (0 before it starts).
    qreal position(qreal seconds) const;
    // From when on it stays within tolerance of its rest: infinite for an undamped spring.
    qreal settlingSeconds(qreal tolerance = 0.001) const;
};

namespace Motion {

// The standard ease-out cubic (0, 0, 0.58, 1).
QEasingCurve easeOut();

} // namespace Motion

// A QVariantAnimation of qreal values that moves like a damped spring instead of along an easing
// curve; it lasts until the spring settles (5 seconds at most) and its last frame is at rest.
class SpringAnimation : public QVariantAnimation {
    Q_OBJECT

public:
    SpringAnimation(qreal response, qreal dampingFraction, QObject *parent = nullptr);

    const Spring &spring() const { return m_spring; }

protected:
    QVariant interpolated(const QVariant &from, const QVariant &to, qreal progress) const override;

private:
    Spring m_spring;
};

} // namespace Quorvel
