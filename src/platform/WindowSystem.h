#pragma once

#include <QString>

#include <optional>

namespace Quorvel {

// The X11 class of a window: WM_CLASS's instance and class names.
struct WindowClass {
    QString instance;
    QString className;

    bool operator==(const WindowClass &) const = default;
};

// What the desktop's window system tells about other programs' windows. On Wayland, without a
// display or without an EWMH window manager, nothing is known: no window is active.
class WindowSystem {
public:
    virtual ~WindowSystem() = default;

    // The class of the window the window manager reports active; nothing when there is none or it
    // carries no WM_CLASS.
    virtual std::optional<WindowClass> activeWindowClass() = 0;

    // A Wayland session (XDG_SESSION_TYPE=wayland or WAYLAND_DISPLAY set): other programs' windows
    // are out of sight there, even where XWayland answers for some of them.
    static bool isWaylandSession();

    // Knows no window.
    static WindowSystem &none();
};

} // namespace Quorvel
