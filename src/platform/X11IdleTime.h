#pragma once

#include "IdleTime.h"

#include <memory>

namespace Quorvel {

// The X server's own count of the time since the last input (the MIT-SCREEN-SAVER extension), on a
// connection of our own. In a Wayland session it reads 0 even where XWayland answers: XWayland
// only sees the input sent to X programs, so its count would grow while the user types elsewhere.
class X11IdleTime final : public IdleTime {
public:
    X11IdleTime();
    ~X11IdleTime() override;

    bool isConnected() const;
    double idleSeconds() override;
    bool hasSource() const override { return isConnected(); }

private:
    struct Connection;
    std::unique_ptr<Connection> m_connection;
};

} // namespace Quorvel
