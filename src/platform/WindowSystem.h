#pragma once

#include <QList>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <cstdint>
#include <optional>

namespace Quorvel {

// The X11 class of a window: WM_CLASS's instance and class names.
struct WindowClass {
    QString instance;
    QString className;

    bool operator==(const WindowClass &) const = default;
};

// One top-level window of another program as the window manager shows it. Coordinates are the
// root window's, in device pixels, y downwards.
struct ClientWindow {
    std::uint32_t id = 0;
    WindowClass windowClass;
    // _NET_WM_PID; many programs never set it, and then the class stands for the program.
    std::optional<qint64> processID;
    // The client area plus the frame the window manager draws around it (_NET_FRAME_EXTENTS).
    QRect frame;
    // _NET_WM_STATE_FULLSCREEN.
    bool isFullscreen = false;

    bool operator==(const ClientWindow &) const = default;

    // Both windows belong to one program: the same process where both name one, otherwise the
    // same class.
    bool sharesProgramWith(const ClientWindow &other) const;
};

// Where the pointer is (root coordinates, device pixels) and whether a mouse button is held.
struct PointerState {
    QPoint position;
    bool buttonHeld = false;

    bool operator==(const PointerState &) const = default;
};

// What the desktop's window system tells about other programs' windows. On Wayland, without a
// display or without an EWMH window manager, nothing is known: no window is active, none is
// listed and the pointer is nowhere.
class WindowSystem : public QObject {
    Q_OBJECT

public:
    ~WindowSystem() override = default;

    // The class of the window the window manager reports active; nothing when there is none or it
    // carries no WM_CLASS.
    virtual std::optional<WindowClass> activeWindowClass() = 0;

    // The window the window manager reports active, with its frame and state.
    virtual std::optional<ClientWindow> activeWindow() { return std::nullopt; }
    // The normal windows shown on the current desktop, front to back (hidden, minimised, docks,
    // menus and other desktops left out).
    virtual QList<ClientWindow> stackedWindows() { return {}; }
    // Every normal window the window manager manages, front to back, minimised ones and those on
    // other desktops included: the windows activate() can bring back into view.
    virtual QList<ClientWindow> managedWindows() { return {}; }
    // Whether stackedWindows() tells the windows shown at all (an X11 desktop whose window manager
    // lists its clients); where it does not, a window that opens goes unseen.
    virtual bool listsWindows() { return false; }
    // The front-most of stackedWindows() that shares owner's program and is larger than minimum
    // in both directions.
    std::optional<ClientWindow> frontWindowOf(const ClientWindow &owner, QSize largerThan);

    virtual std::optional<PointerState> pointer() { return std::nullopt; }
    // While on, pointerMoved() reports movements of the pointer anywhere on the desktop (at most
    // about sixty a second); off by default, since it costs wake-ups.
    virtual void setPointerWatched(bool) { }

    // Moves and resizes of other programs' windows are announced through windowFramesChanged();
    // where they are not, whoever follows a window must read its frame again from time to time.
    virtual bool reportsWindowFrames() const { return false; }

    // A compositing manager runs (it owns _NET_WM_CM_S0): windows may be translucent. Whenever one
    // starts or stops, compositorChanged() says so.
    virtual bool hasCompositor() { return false; }
    // Asks the window manager to activate window, as a pager would (it hands the keyboard back); a
    // minimised window is restored, one on another desktop brought over or switched to.
    virtual void activate(std::uint32_t) { }
    // Lets one of our own windows take the pointer only inside the rectangles (device pixels, the
    // window's own coordinates): elsewhere clicks and movements reach what lies beneath, as they
    // would outside the window. A window that draws its shadow around itself keeps its input on
    // what casts the shadow.
    virtual void setInputRegion(std::uint32_t, const QList<QRect> &) { }

    // A Wayland session (XDG_SESSION_TYPE=wayland or WAYLAND_DISPLAY set): other programs' windows
    // are out of sight there, even where XWayland answers for some of them.
    static bool isWaylandSession();

    // Knows no window.
    static WindowSystem &none();

Q_SIGNALS:
    // Another window became active, or the stacking order changed (a window was raised, mapped or
    // closed).
    void activeWindowChanged();
    // A top-level window was moved, resized, shown or hidden (only where reportsWindowFrames()).
    void windowFramesChanged();
    void pointerMoved();
    // A compositing manager started, stopped or was replaced by another: ask hasCompositor() again.
    void compositorChanged();
};

} // namespace Quorvel
