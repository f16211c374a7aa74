#pragma once

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QPointF>

class QPainter;

namespace Quorvel {

// A shadow: its colour (with its opacity), how far it blurs and where it falls.
struct ShadowLook {
    QColor colour;
    qreal radius = 0;
    QPointF offset;

    bool operator==(const ShadowLook &) const = default;
};

// The soft shadow a shape casts: the shape filled with the shadow's colour and blurred over its
// radius (a Gaussian whose deviation is half the radius), moved by its offset. The blurred picture
// is kept and made again only when the shape, the look or the pixel ratio change, so painting it
// costs one image draw.
class ShadowPicture {
public:
    // Paints the shadow of shape (in the painter's coordinates), leaving the shape itself clear so
    // that a translucent shape keeps its own opacity.
    void paint(QPainter &painter, const QPainterPath &shape, const ShadowLook &look, qreal ratio);

    // How far a shadow reaches beyond its shape, on each side.
    static qreal reach(qreal radius);

private:
    void make(const QPainterPath &shape, const ShadowLook &look, qreal ratio);

    QPainterPath m_shape;
    ShadowLook m_look;
    qreal m_ratio = 0;
    QImage m_picture;
    QPointF m_origin;
};

} // namespace Quorvel
