/*
 * Drives one number over time and signals its changes. animate and repeat record the end points
 * and hand over to play, whose linear clock is shaped by positionAt and published through show.
 * Each new movement first calls stop, so only one run writes the value at a time. Reduced motion
 * is looked up when a movement starts, not during it.
 */
#include "ui/design/AnimatedValue.h"

#include "ui/design/Theme.h"

#include <QVariantAnimation>
#include <QWidget>

namespace Quorvel {

AnimatedValue::AnimatedValue(QWidget *owner, const Timing &timing, qreal value)
    : QObject(owner)
    , m_owner(owner)
    , m_timing(timing)
    , m_from(value)
    , m_to(value)
    , m_value(value)
{
}

bool AnimatedValue::isRunning() const
{
    return m_run && m_run->state() == QAbstractAnimation::Running;
}

void AnimatedValue::setTiming(const Timing &timing)
{
    // A run already playing keeps its own copy in m_running.
    m_timing = timing;
}

void AnimatedValue::setReducedTiming(const Timing &timing)
{
    m_reduced = timing;
}

void AnimatedValue::animateTo(qreal target)
{
    animate(m_value, target);
}

void AnimatedValue::animate(qreal from, qreal target)
{
    stop();
    m_from = from;
    m_to = target;
    const Timing &timing = Theme::reducesMotionFor(m_owner) ? m_reduced : m_timing;
    // Said even when it stands there already: callers draw from what they asked for.
    m_value = timing.seconds() <= 0 ? target : from;
    emit valueChanged(m_value);
    if (timing.seconds() <= 0) {
        emit finished();
        return;
    }
    play(timing, 1);
}

void AnimatedValue::setValue(qreal value)
{
    stop();
    m_from = value;
    m_to = value;
    // The run is gone before the value is signalled, so a listener sees isRunning() as false.
    show(value);
}

void AnimatedValue::repeat(qreal from, qreal to, Repeat how, qreal still)
{
    stop();
    m_from = from;
    m_to = to;
    m_repeat = how;
    // The reduced timing is not consulted here: a repetition under reduced motion stands at still.
    if (Theme::reducesMotionFor(m_owner) || m_timing.seconds() <= 0) {
        show(still);
        return;
    }
    show(from);
    play(m_timing, -1);
}

void AnimatedValue::stop()
{
    if (!m_run)
        return;
    // Deleted rather than stopped: a stopped animation would still say it finished.
    QVariantAnimation *run = std::exchange(m_run, nullptr);
    run->disconnect(this);
    run->stop();
    run->deleteLater();
}

void AnimatedValue::play(const Timing &timing, int loops)
{
    m_running = timing;
    m_curve = Motion::cubic(timing.x1, timing.y1, timing.x2, timing.y2);
    // One linear run from 0 to 1 (two legs for a repetition that turns back), read through the
    // timing on each frame.
    const bool alternates = loops != 1 && m_repeat == Repeat::alternate;
    m_run = new QVariantAnimation(this);
    m_run->setStartValue(0.0);
    m_run->setEndValue(1.0);
    m_run->setEasingCurve(QEasingCurve::Linear);
    // A turning repetition needs both legs in one loop: a 300 ms timing makes a 600 ms loop.
    m_run->setDuration(timing.milliseconds() * (alternates ? 2 : 1));
    m_run->setLoopCount(loops);
    connect(m_run, &QVariantAnimation::valueChanged, this, [this, alternates](const QVariant &value) {
        qreal progress = value.toReal();
        if (alternates)
            progress = progress < 0.5 ? 2 * progress : 2 - 2 * progress;
        show(m_from + (m_to - m_from) * positionAt(progress));
    });
    connect(m_run, &QAbstractAnimation::finished, this, [this] {
        // Stopping before the signal leaves no run behind, so a listener to finished may start the
        // next movement without having it cancelled here.
        stop();
        show(m_to);
        emit finished();
    });
    m_run->start();
}

qreal AnimatedValue::positionAt(qreal progress) const
{
    // Ends exactly on the target, whatever the spring's position is at its duration.
    if (progress >= 1)
        return 1;
    if (m_running.kind == Timing::Kind::spring)
        return m_running.spring.position(progress * m_running.milliseconds() / 1000.0);
    return m_curve.valueForProgress(progress);
}

void AnimatedValue::show(qreal value)
{
    // Equal values are swallowed, which is why animate signals its first value itself.
    if (value == m_value)
        return;
    m_value = value;
    emit valueChanged(value);
}

} // namespace Quorvel
