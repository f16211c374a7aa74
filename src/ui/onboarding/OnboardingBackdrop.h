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
    // Paints the backdrop of the page area at phase.
    void paint(QPainter &painter, const QRect &area, qreal phase, bool dark, const QuorvelPalette &tokens);
    // What changes on the page between two phases: the shapes' places at both.
    static QRegion changed(const QRect &area, qreal from, qreal to);
    // How far the drawing moves, in pixels, from phase 0 to phase 1 at most.
    static constexpr qreal travel = 63;

private:
    struct Placement {
        QRectF glow;
        QRectF mist;
    };
    static Placement placed(const QRect &area, qreal phase);
    void prepare(bool dark, qreal ratio);

    QImage m_glow;
    QImage m_mist;
    bool m_dark = false;
    qreal m_ratio = 0;
};

} // namespace Quorvel
