#pragma once

#include "WindowSystem.h"

#include <memory>

class QSocketNotifier;
class QTimer;

namespace Quorvel {

// Other programs' windows on an X11 desktop, through EWMH: the root window's _NET_ACTIVE_WINDOW
// and _NET_CLIENT_LIST_STACKING, each window's WM_CLASS, _NET_WM_PID, geometry, frame extents and
// state. Keeps a connection of its own to the display, read through a socket notifier, so it needs
// no GUI toolkit; the requests of one query go out together and their replies are collected
// afterwards. Moves and resizes of top-level windows come as events of the root window, so a
// window still on the screen costs nothing to follow. The pointer is polled, only while it is watched, sixty times a
// second while it moves and ten while it is still: XInput's raw motion misses warped and synthesised pointers, and a
// browser that selects motion itself keeps ordinary motion events from the root window. Knows nothing in a Wayland
// session, without a display or without an EWMH window manager. Compositing managers are followed
// through XFixes' notices of the _NET_WM_CM_S0 selection's owner.
class X11WindowSystem final : public WindowSystem {
public:
    // Connects to $DISPLAY unless the session is Wayland's.
    X11WindowSystem();
    ~X11WindowSystem() override;

    bool isConnected() const;
    std::optional<WindowClass> activeWindowClass() override;
    std::optional<ClientWindow> activeWindow() override;
    QList<ClientWindow> stackedWindows() override;
    QList<ClientWindow> managedWindows() override;
    bool listsWindows() override;
    std::optional<PointerState> pointer() override;
    void setPointerWatched(bool watched) override;
    bool reportsWindowFrames() const override { return isConnected(); }
    bool hasCompositor() override;
    void activate(std::uint32_t window) override;
    void setInputRegion(std::uint32_t window, const QList<QRect> &rectangles) override;

    // Window lists read since the connection opened (the benchmark reports their rate).
    quint64 windowListQueries() const { return m_windowListQueries; }

private:
    struct Connection;
    void readEvents();
    void takeQueuedEvents();
    void handle(void *event);
    void announce();
    void pollPointer();
    // The normal windows of _NET_CLIENT_LIST_STACKING, front to back; only those shown on the
    // current desktop unless every one is asked for.
    QList<ClientWindow> listWindows(bool everyOne);

    std::unique_ptr<Connection> m_connection;
    QSocketNotifier *m_notifier = nullptr;
    QTimer *m_pointerPoll = nullptr;
    bool m_pointerWatched = false;
    bool m_activeChanged = false;
    bool m_framesChanged = false;
    bool m_compositorChanged = false;
    bool m_announcing = false;
    static constexpr int movingPollMs = 16;
    static constexpr int stillPollMs = 100;
    // Half a second without a movement counts as still.
    static constexpr int stillAfterPolls = 30;

    std::optional<PointerState> m_lastPolled;
    int m_stillPolls = 0;
    quint64 m_windowListQueries = 0;
};

} // namespace Quorvel
