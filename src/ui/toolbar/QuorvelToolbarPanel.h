#pragma once

#include <QEasingCurve>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QParallelAnimationGroup;

namespace Quorvel {

class FloatingToolbarRootView;

// The floating toolbar's window: frameless and outside the window manager's control
// (override-redirect), shown without taking the keyboard, always above the browser. It takes the
// keyboard only while its search runs (acceptsSearchInput). With a compositor its corners are
// translucent and it fades; without one a window mask cuts the corners and it only slides.
class QuorvelToolbarPanel : public QWidget {
    Q_OBJECT

public:
    QuorvelToolbarPanel(FloatingToolbarRootView *content, bool translucent);
    ~QuorvelToolbarPanel() override;

    FloatingToolbarRootView *content() const { return m_content; }
    bool isTranslucent() const { return m_translucent; }

    bool acceptsSearchInput() const { return m_acceptsSearchInput; }
    void setAcceptsSearchInput(bool accepts) { m_acceptsSearchInput = accepts; }

    // Moves and fades the panel; done runs when the movement completes, not when it is replaced
    // by another or stopped. Without a compositor the opacity stays at 1.
    void animate(const QRect &frame, std::optional<qreal> opacity, int milliseconds, const QEasingCurve &curve,
        std::function<void()> done = {});
    // Stops a running movement where it is, without its completion.
    void stopAnimation();
    // Jumps a running movement to its end and runs its completion.
    void finishAnimation();
    bool isAnimating() const;
    void setOpacity(qreal opacity);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void updateMask();

    FloatingToolbarRootView *m_content;
    bool m_translucent;
    bool m_acceptsSearchInput = false;
    QPointer<QParallelAnimationGroup> m_animation;
    std::function<void()> m_done;
};

} // namespace Quorvel
