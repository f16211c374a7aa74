#pragma once

#include <QImage>
#include <QRect>
#include <QRegion>

class QPainter;

namespace Quorvel {

struct QuorvelPalette;

// The wizard's decorative backdrop: a soft aurora glow up right and a faint mist circle down left
// on the page colour. It breathes between two states (phase 0 and 1): the glow drifts in and grows
// while the mist shrinks. The two shapes are drawn once for each colour scheme and then only placed,
// so that a frame of the breathing costs two image draws.
class OnboardingBackdrop {
public:
    // Where each shape stands in the breathing. The two move at their own pace (the glow nearly three
    // times as far), so each is redrawn only when it has itself moved.
    struct Phases {
        qreal glow = 0;
        qreal mist = 0;
        bool operator==(const Phases &) const = default;
    };

    // Paints the backdrop of the page area with both shapes at phase, or each at its own.
    void paint(QPainter &painter, const QRect &area, qreal phase, bool dark, const QuorvelPalette &tokens)
    {
        paint(painter, area, Phases { phase, phase }, dark, tokens);
    }
    void paint(QPainter &painter, const QRect &area, Phases phases, bool dark, const QuorvelPalette &tokens);
    // What changes on the page between two drawings: the places, at both, of the shapes that moved.
    static QRegion changed(const QRect &area, Phases from, Phases to);
    // The drawing to show at phase after drawn: a shape follows once it moves two pixels or more, or
    // comes back to rest; else it stays where it was drawn.
    static Phases follow(Phases drawn, qreal phase);
    // How far each shape moves, in pixels, from phase 0 to phase 1 at most.
    static constexpr qreal glowTravel = 63;
    static constexpr qreal mistTravel = 23;

private:
    struct Placement {
        QRectF glow;
        QRectF mist;
    };
    static Placement placed(const QRect &area, Phases phases);
    void prepare(bool dark, qreal ratio);

    QImage m_glow;
    QImage m_mist;
    bool m_dark = false;
    qreal m_ratio = 0;
};

} // namespace Quorvel
