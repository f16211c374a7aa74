#pragma once

#include <QPainterPath>
#include <QRectF>

class QColor;
class QPainter;

namespace Quorvel {

// The outline of a painted control: a rounded rectangle with continuous corners (a radius of 0
// gives a plain rectangle), a capsule or an ellipse.
struct Outline {
    enum class Kind { rounded, capsule, ellipse };

    Kind kind = Kind::rounded;
    qreal radius = 0;

    static constexpr Outline rounded(qreal radius) { return { Kind::rounded, radius }; }
    static constexpr Outline capsule() { return { Kind::capsule, 0 }; }
    static constexpr Outline ellipse() { return { Kind::ellipse, 0 }; }

    // The outline inside bounds, moved in by inset on every side; a rounded rectangle keeps its
    // corners concentric with the outer ones.
    QPainterPath path(const QRectF &bounds, qreal inset = 0) const;
};

// How wide the focus ring is, for every painted control alike: two whole pixels, so that it reads
// at a glance and stays crisp on a pixel grid, and still fits inside a control with no room around it.
inline constexpr qreal focusRingWidth = 2;
// Cards, pills and secondary buttons are edged one pixel wide.
inline constexpr qreal cardEdgeWidth = 1;

// The ring of a control that holds the keyboard focus, drawn wholly inside bounds along the
// control's outline. The colour is the caller's, so that the ring stands out on its fill.
void paintFocusRing(QPainter &painter, const QRectF &bounds, Outline outline, const QColor &colour);

// The edge of a card or control, drawn wholly inside bounds along its outline.
void paintCardEdge(
    QPainter &painter, const QRectF &bounds, Outline outline, const QColor &colour, qreal width = cardEdgeWidth);

} // namespace Quorvel
