#pragma once

#include "TrayHost.h"

#include <QDBusConnection>

class QDBusServiceWatcher;

namespace Quorvel {

// The tray host of a freedesktop session: the StatusNotifier watcher (org.kde.StatusNotifierWatcher)
// on the session bus, which KDE Plasma, most panels and GNOME's tray extensions run. Whether it is
// there is asked of the bus once, as the object is made (the bus daemon answers at once, and the
// toolkit asks the same before it makes a tray icon); from then on the bus tells each change.
// Without a session bus there is no host.
class StatusNotifierTrayHost final : public TrayHost {
    Q_OBJECT

public:
    explicit StatusNotifierTrayHost(
        const QDBusConnection &bus = QDBusConnection::sessionBus(), QObject *parent = nullptr);

    bool isPresent() const override { return m_present; }

private:
    void setPresent(bool present);

    QDBusServiceWatcher *m_watcher = nullptr;
    bool m_present = false;
};

} // namespace Quorvel
