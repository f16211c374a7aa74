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

// How a movement runs from 0 to 1: on a spring, which lasts until it settles, or along a cubic
// Bézier curve from (0, 0) through (x1, y1) and (x2, y2) to (1, 1) over a fixed time.
struct Timing {
    enum class Kind { spring, curve };

    Kind kind = Kind::spring;
    Spring spring;
    qreal x1 = 0;
    qreal y1 = 0;
    qreal x2 = 1;
    qreal y2 = 1;
    qreal curveSeconds = 0;

    constexpr Timing() = default;
    constexpr Timing(Spring of)
        : spring(of)
    {
    }
    // A spring of this response (seconds) and damping fraction.
    constexpr Timing(qreal response, qreal dampingFraction)
        : spring { response, dampingFraction }
    {
    }

    static constexpr Timing curve(qreal seconds, qreal x1, qreal y1, qreal x2, qreal y2)
    {
        Timing timing;
        timing.kind = Kind::curve;
        timing.x1 = x1;
        timing.y1 = y1;
        timing.x2 = x2;
        timing.y2 = y2;
        timing.curveSeconds = seconds;
        return timing;
    }
    // No movement: the change shows at once.
    static constexpr Timing instant() { return curve(0, 0, 0, 1, 1); }
    // The standard curves: ease-out (0, 0, 0.58, 1) and ease-in-out (0.42, 0, 0.58, 1).
    static constexpr Timing easeOut(qreal seconds) { return curve(seconds, 0, 0, 0.58, 1); }
    static constexpr Timing easeInOut(qreal seconds) { return curve(seconds, 0.42, 0, 0.58, 1); }

    // How long it runs: the curve's time, or until the spring settles (5 seconds at most).
    qreal seconds() const;
    int milliseconds() const;
    // Where it stands after seconds: 0 before it starts, 1 once it is over; a spring may pass 1.
    qreal position(qreal seconds) const;
    // An animation of qreal values that follows this timing.
    QVariantAnimation *animation(QObject *parent = nullptr) const;
};

namespace Motion {

// The standard ease-out cubic (0, 0, 0.58, 1).
QEasingCurve easeOut();
// The cubic Bézier curve from (0, 0) through (x1, y1) and (x2, y2) to (1, 1).
QEasingCurve cubic(qreal x1, qreal y1, qreal x2, qreal y2);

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
