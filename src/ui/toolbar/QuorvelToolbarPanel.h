#pragma once

#include "ui/design/Motion.h"
#include "ui/design/ShadowPicture.h"

#include <QMargins>
#include <QPointer>
#include <QRegion>
#include <QWidget>

#include <functional>
#include <optional>

namespace Quorvel {

class AnimatedValue;
class FloatingToolbarRootView;

// The floating toolbar's window: frameless and outside the window manager's control
// (override-redirect), shown without taking the keyboard, always above the browser. It takes the
// keyboard only while its search runs (acceptsSearchInput). With a compositor its corners are
// translucent, it fades, and the window reaches beyond the bar by the bar's shadow, which it draws
// there; the pointer still counts only on the bar (the input region). Without one a window mask
// cuts the corners, there is no shadow and it only slides. A compositor comes and goes while the
// panel lives: the window has an alpha channel either way, so it switches between the two looks in
// place. Placement is always the bar's: the bar geometry is the window's geometry less the
// shadow's reach.
class QuorvelToolbarPanel : public QWidget {
    Q_OBJECT

public:
    QuorvelToolbarPanel(FloatingToolbarRootView *content, bool translucent);
    ~QuorvelToolbarPanel() override;

    FloatingToolbarRootView *content() const { return m_content; }
    bool isTranslucent() const { return m_translucent; }
    // Follows a compositor that started or stopped; the bar stays where it is.
    void setTranslucent(bool translucent);

    // How far the window reaches beyond the bar on each side: the largest shadow the toolbar casts
    // (radius 16 falling 7 down, at the largest scale, 1.15), or nothing without a compositor.
    QMargins shadowMargins() const;
    QRect barGeometry() const;
    void setBarGeometry(const QRect &bar);

    // Where the window takes the pointer, in device pixels of its own: the bar's shape. Handed to
    // shape whenever it changes (the window system applies it).
    QRegion inputRegion() const;
    void setInputShaper(std::function<void(const QRegion &)> shape);

    bool acceptsSearchInput() const { return m_acceptsSearchInput; }
    void setAcceptsSearchInput(bool accepts) { m_acceptsSearchInput = accepts; }

    // Moves the bar and fades the panel; done runs when the movement completes, not when it is
    // replaced by another or stopped. Without a compositor the opacity stays at 1.
    void animate(const QRect &bar, std::optional<qreal> opacity, const Timing &timing, std::function<void()> done = {});
    // Stops a running movement where it is, without its completion.
    void stopAnimation();
    // Jumps a running movement to its end and runs its completion.
    void finishAnimation();
    bool isAnimating() const;
    void setOpacity(qreal opacity);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void updateShape();
    // The movement's frame at progress (0 at its start, 1 at its end).
    void showMovement(qreal progress);

    FloatingToolbarRootView *m_content;
    bool m_translucent;
    bool m_acceptsSearchInput = false;
    AnimatedValue *m_motion;
    bool m_animating = false;
    QRect m_barFrom;
    QRect m_barTo;
    qreal m_opacityFrom = 0;
    std::optional<qreal> m_opacityTo;
    // An input region was handed to the window system.
    bool m_inputShaped = false;
    std::function<void()> m_done;
    std::function<void(const QRegion &)> m_inputShaper;
    ShadowPicture m_shadow;
};

} // namespace Quorvel
