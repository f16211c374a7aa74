#pragma once

#include "ui/design/Motion.h"

#include <QEasingCurve>
#include <QObject>
#include <QPointer>

class QVariantAnimation;
class QWidget;

namespace Quorvel {

// A number that moves on a timing from the motion tokens (a spring or a curve): the one way the
// interface animates anything outside the widget transitions. It decides reduced motion itself,
// from the widget it serves: a movement then plays on the reduced timing, which by default is none
// (the value jumps to its end), and a repetition stands still. It runs on Qt's animation clock, so a
// held clock in tests and galleries moves it.
class AnimatedValue : public QObject {
    Q_OBJECT

public:
    // How a repetition starts over: from its start again, or back the way it came.
    enum class Repeat { restart, alternate };

    AnimatedValue(QWidget *owner, const Timing &timing, qreal value = 0);

    qreal value() const { return m_value; }
    // Where the current or last movement goes.
    qreal target() const { return m_to; }
    bool isRunning() const;

    const Timing &timing() const { return m_timing; }
    // For the next movement.
    void setTiming(const Timing &timing);
    // What a movement does under reduced motion: instant (the default) jumps; a movement that the
    // design keeps there, such as a fade, names its timing.
    void setReducedTiming(const Timing &timing);

    // From where it stands to target; with no timing, or under reduced motion with none, at once.
    void animateTo(qreal target);
    // From from to target, starting over. Its first value (from, or target when it jumps) is
    // signalled even if the value stood there already.
    void animate(qreal from, qreal target);
    // Stands at value at once, without a signal of the end.
    void setValue(qreal value);
    // From from to to and again, until stopped: each round on the timing. Under reduced motion it
    // stands at still instead.
    void repeat(qreal from, qreal to, Repeat how, qreal still);
    // Stops where it stands.
    void stop();

Q_SIGNALS:
    void valueChanged(qreal value);
    // A movement came to its target, whether it moved or jumped there; never for a repetition.
    void finished();

private:
    void play(const Timing &timing, int loops);
    void show(qreal value);
    qreal positionAt(qreal progress) const;

    QPointer<QWidget> m_owner;
    Timing m_timing;
    Timing m_reduced = Timing::instant();
    // The timing of the run now playing, and its curve.
    Timing m_running;
    QEasingCurve m_curve;
    QVariantAnimation *m_run = nullptr;
    Repeat m_repeat = Repeat::restart;
    qreal m_from = 0;
    qreal m_to = 0;
    qreal m_value = 0;
};

} // namespace Quorvel
