#pragma once

#include "ui/design/Motion.h"

#include <QList>
#include <QPixmap>
#include <QPointF>
#include <QPointer>
#include <QRect>
#include <QWidget>

namespace Quorvel {

// How a widget comes into view or leaves it: from (or to) an offset and a scale about its centre,
// fading, with a timing (a spring or a curve). Under reduced motion only a short fade remains.
struct Movement {
    QPointF offset;
    qreal scale = 1;
    Timing timing;
};

// Widget transitions drawn from pictures. The widgets themselves are in their final places and
// states from the first moment (layouts, hit tests, focus and tests see them there at once); a
// covering widget above them paints what lies beneath, then the widgets' pictures moving and
// fading, and removes itself when the movement ends, when its parent is resized, when the user
// presses a key or a mouse button in the window (the real widgets answer at once), or when the same
// widget moves again.
namespace Transition {

// Off until the application turns transitions on, so galleries, benchmarks and tests that do not
// ask for them see every frame final.
void setEnabled(bool enabled);
bool isEnabled();

// What target paints, on a clear picture: a widget that leaves parts of itself unpainted (a shade,
// a capsule's corners) lets what lies beneath show through its picture as it does through itself,
// where grab() would fill those parts with the window's background colour.
QPixmap pictureOf(QWidget *target);

// What a transition paints beneath its pictures: what lay there as it started, or (for a small
// widget over content that may move meanwhile, such as a notice over a table) what lies there on
// each frame, drawn again.
enum class Backdrop { still, live };

// Shows target (a hidden child at its final geometry) and brings it in.
void show(QWidget *target, const Movement &movement, Backdrop beneath = Backdrop::still);
// Hides target (shown), letting its picture leave.
void hide(QWidget *target, const Movement &movement, Backdrop beneath = Backdrop::still);
// Hides leaving and shows entering in its place (siblings, e.g. two widgets that take turns in one
// slot of a layout): the one leaves and the other comes in along the same movement.
void swap(QWidget *leaving, QWidget *entering, const Movement &movement);

// One picture of a transition, placed in the parent's coordinates.
struct Layer {
    enum class Kind {
        // Comes in from place + offset (and the movement's scale) to place, fading in.
        entering,
        // Leaves from place towards place + offset (and the scale), fading out.
        leaving,
        // Travels from place + offset to place, opaque throughout.
        moving,
    };
    QPixmap picture;
    QPoint place;
    Movement movement;
    Kind kind = Kind::entering;
};

// Covers area of parent with backdrop and plays the layers on one timing (the first layer's),
// keyed to target, if any, so a later transition of the same widget replaces this one. Returns the
// covering widget, which deletes itself when done.
QWidget *play(QWidget *parent, const QRect &area, const QPixmap &backdrop, QList<Layer> layers, QWidget *target);

// What some widgets inside a container looked like, and where they were, before a change.
class Snapshot {
public:
    Snapshot() = default;
    // Takes pictures of the items that are shown now; nothing when transitions are off or the
    // container is not on screen.
    Snapshot(QWidget *container, const QList<QWidget *> &items);

    bool isEmpty() const { return m_items.isEmpty(); }

private:
    friend QWidget *relayout(const Snapshot &, const QList<QWidget *> &, const Movement &);

    struct Item {
        QPointer<QWidget> widget;
        QPixmap picture;
        QRect place;
    };
    QPointer<QWidget> m_container;
    QList<Item> m_items;
};

// Plays a change of the container's items from before to now, the way a laid-out view changes in
// one motion: an item shown before and after travels from its old place to its new one (its old
// look fading into the new where it changed), an item gone leaves where it was and a new one comes
// in where it is, both along insertion (its offset and scale; a plain fade by default). The whole
// runs on insertion's timing. Under reduced motion everything only fades in place. Returns the
// covering widget, or nothing when there is nothing to see.
QWidget *relayout(const Snapshot &before, const QList<QWidget *> &items, const Movement &insertion);

} // namespace Transition

} // namespace Quorvel
