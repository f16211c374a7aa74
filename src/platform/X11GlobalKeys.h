#pragma once

#include "GlobalKeys.h"

#include <QHash>

#include <memory>

class QSocketNotifier;

namespace Quorvel {

// Ctrl+Alt+digit as passive grabs on the X11 root window, on a connection of our own read through
// the event loop. Each key is also grabbed with NumLock's and CapsLock's modifiers, so the keys
// work whatever those locks say. Takes nothing in a Wayland session (XWayland sees only the keys
// sent to X programs) or without a display.
class X11GlobalKeys final : public GlobalKeys {
    Q_OBJECT

public:
    explicit X11GlobalKeys(QObject *parent = nullptr);
    ~X11GlobalKeys() override;

    bool isConnected() const;
    // Without a display (a Wayland session among them) no key can be grabbed.
    Availability availability() const override
    {
        return isConnected() ? Availability::available : Availability::unavailable;
    }
    QList<int> grab(const QList<int> &positions) override;

private:
    void readEvents();
    void releaseAll();

    struct Connection;
    std::unique_ptr<Connection> m_connection;
    QSocketNotifier *m_notifier = nullptr;
    // Keycode of each grabbed position's digit.
    QHash<int, int> m_grabbed;
};

} // namespace Quorvel
