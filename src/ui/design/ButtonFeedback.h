#pragma once

#include "ui/design/Motion.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QWidget>

class QAbstractButton;
class QPainter;
class QPainterPath;
class QVariantAnimation;

namespace Quorvel {

// How a button answers a press: drawn scaled about its centre and dimmed while it is down, the
// change running on a timing. Under reduced motion a press only dims, at once, unless the look keeps
// its movement there too.
struct PressLook {
    qreal scale = 1;
    qreal opacity = 1;
    Timing timing;
    bool keepsMotionWhenReduced = false;
};

// How a button that paints its own look answers the pointer, in one place for all of them: its
// hover level eases in and out (the fill mixes from its colour at rest to its hover colour), and a
// press scales and dims the drawing. Under reduced motion the hover changes at once and a press
// only dims, at once. Owned by the button; it repaints the button while a level moves.
class ButtonFeedback : public QObject {
    Q_OBJECT

public:
    // The interactive style of the design system's own buttons (icon buttons, sidebar items, mode
    // tiles, library rows): 0.975 and 0.84 on a spring of response 0.2 s, damping 0.82.
    static constexpr PressLook interactive { 0.975, 0.84, { 0.2, 0.82 } };
    // The wizard's buttons: 0.985 and 0.88 on the same spring.
    static constexpr PressLook onboarding { 0.985, 0.88, { 0.2, 0.82 } };
    // Plain buttons (the floating toolbar's): they only dim, at once.
    static constexpr PressLook plain { 1, 0.84, Timing::instant() };
    // The application's text buttons: 0.975 and 0.84 on an ease-out of 0.11 s, the same with reduced
    // motion on.
    static constexpr PressLook text { 0.975, 0.84, Timing::easeOut(0.11), true };
    // Controls whose press shows in their fill alone (menus, bare symbols, list entries).
    static constexpr PressLook none { 1, 1, Timing::instant() };

    // hover is the timing of the hover level's changes.
    ButtonFeedback(QAbstractButton *button, Timing hover, PressLook press);

    bool isHovered() const { return m_hovered; }
    // How far the hover has come in, 0 to 1.
    qreal hoverLevel() const { return m_hoverLevel; }
    // How far the press has come in; a spring may pass 1 for a moment.
    qreal pressLevel() const { return m_pressLevel; }
    qreal scale() const;
    qreal opacity() const;

    // Scales the painter about rect's centre and dims it for the press; call before painting.
    void transform(QPainter &painter, const QRectF &rect) const;
    // The colour at rest mixed towards the hover colour by the hover level.
    QColor mixed(const QColor &rest, const QColor &hovered) const;
    // Fills shape with that colour.
    void fill(QPainter &painter, const QPainterPath &shape, const QColor &rest, const QColor &hovered) const;

    // For callers that know the hover better than the pointer does (a keyboard selection).
    void setHovered(bool hovered);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void follow(QVariantAnimation *&animation, const Timing &timing, qreal &level, qreal target);

    // Held as a widget: a button being destroyed still sends events (a leave) while it is no longer
    // a button.
    QPointer<QWidget> m_button;
    Timing m_hover;
    PressLook m_press;
    QVariantAnimation *m_hoverAnimation = nullptr;
    QVariantAnimation *m_pressAnimation = nullptr;
    bool m_hovered = false;
    qreal m_hoverLevel = 0;
    qreal m_pressLevel = 0;
};

} // namespace Quorvel
