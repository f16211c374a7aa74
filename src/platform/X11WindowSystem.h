#pragma once

#include "WindowSystem.h"

#include <memory>

namespace Quorvel {

// Other programs' windows on an X11 desktop, through EWMH: the root window's _NET_ACTIVE_WINDOW
// and that window's WM_CLASS. Keeps a connection of its own to the display, so it needs no GUI
// toolkit. Knows nothing in a Wayland session, without a display or without an EWMH window
// manager.
class X11WindowSystem final : public WindowSystem {
public:
    // Connects to $DISPLAY unless the session is Wayland's.
    X11WindowSystem();
    ~X11WindowSystem() override;

    bool isConnected() const;
    std::optional<WindowClass> activeWindowClass() override;

private:
    struct Connection;
    std::unique_ptr<Connection> m_connection;
};

} // namespace Quorvel
