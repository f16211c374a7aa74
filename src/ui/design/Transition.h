#pragma once

#include "ui/design/Motion.h"

#include <QPixmap>
#include <QPointF>
#include <QRect>
#include <QWidget>

namespace Quorvel {

// How a widget comes into view or leaves it: from (or to) an offset and a scale about its centre,
// fading, along a spring. Under reduced motion only a short fade remains.
struct Movement {
    QPointF offset;
    qreal scale = 1;
    Spring spring;
};

// Widget transitions drawn from pictures. The widget itself is in its final place and state from
// the first moment (layouts, hit tests, focus and tests see it there at once); a covering widget
// above it paints what lay beneath, then the widget's picture moving and fading, and removes itself
// when the spring settles, when its parent is resized, or when the same widget moves again.
namespace Transition {

// Off until the application turns transitions on, so galleries, benchmarks and tests that do not
// ask for them see every frame final.
void setEnabled(bool enabled);
bool isEnabled();

// Shows target (a hidden child at its final geometry) and brings it in.
void show(QWidget *target, const Movement &movement);
// Hides target (shown), letting its picture leave.
void hide(QWidget *target, const Movement &movement);

// One picture of a transition, placed in the parent's coordinates.
struct Layer {
    QPixmap picture;
    QPoint place;
    Movement movement;
    bool entering = true;
};

// Covers area of parent with backdrop and plays the layers on one spring (the first layer's),
// keyed to target, if any, so a later transition of the same widget replaces this one. Returns the
// covering widget, which deletes itself when done.
QWidget *play(QWidget *parent, const QRect &area, const QPixmap &backdrop, QList<Layer> layers, QWidget *target);

} // namespace Transition

} // namespace Quorvel
