#pragma once

#include <QString>

#include <memory>

namespace Quorvel {

// What the window manager needs to know about a window that lives on the desktop itself: out of
// the task bar and the pager, on every desktop, with its title and class. Set on the created,
// not yet mapped window; afterwards the same states would need client messages.
class DesktopWidgetHints {
public:
    virtual ~DesktopWidgetHints() = default;

    // False where the window system offers no such hints (nothing is set then).
    virtual bool apply(quintptr window, const QString &title, const QString &className) = 0;
    // True when a compositing manager runs, so that translucent corners come out translucent.
    virtual bool hasCompositor() const = 0;

    // The X11 hints when the program runs on an X11 display, else hints that set nothing and
    // report a compositor (Wayland compositors always composite; offscreen renders with alpha).
    static std::unique_ptr<DesktopWidgetHints> forThisDisplay();
};

} // namespace Quorvel
