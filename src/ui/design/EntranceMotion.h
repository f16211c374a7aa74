#pragma once

#include <QGraphicsEffect>
#include <QPointF>

class QWidget;

namespace Quorvel {

// How a widget comes into view: from an offset and a scale, fading in, along a spring. The widget's
// geometry never moves (layouts and hit tests see it in place at once); only its picture does.
struct Entrance {
    QPointF offset; // where the picture starts, relative to its place
    qreal scale = 1; // the picture's starting scale about its centre
    qreal response = 0.3; // the spring's response in seconds
    qreal damping = 1.0; // the spring's damping fraction

    // Brings the widget in. Under reduced motion only the fade remains. Any entrance still under
    // way for the widget is replaced.
    void play(QWidget *widget) const;
};

// The picture of a widget drawn moved, scaled and faded; what Entrance animates.
class EntranceEffect : public QGraphicsEffect {
    Q_OBJECT

public:
    using QGraphicsEffect::QGraphicsEffect;

    void set(QPointF offset, qreal scale, qreal opacity);
    QRectF boundingRectFor(const QRectF &rect) const override;

protected:
    void draw(QPainter *painter) override;

private:
    QPointF m_offset;
    qreal m_scale = 1;
    qreal m_opacity = 1;
};

} // namespace Quorvel
