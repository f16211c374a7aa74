#pragma once

#include "IdleTime.h"

#include <QDBusConnection>
#include <QObject>

namespace Quorvel {

// The idle time of a GNOME session, Wayland's included: Mutter's idle monitor on the session bus
// (org.gnome.Mutter.IdleMonitor, GetIdletime, in milliseconds). The interface thread never waits
// for the bus: each reading answers with the monitor's last answer and asks it again, so a reading
// is as old as the time since the one before (the automation pass reads once a minute, and idle
// rules count in minutes). Where no monitor answers, the session has no source.
class GnomeIdleTime final : public QObject, public IdleTime {
    Q_OBJECT

public:
    explicit GnomeIdleTime(const QDBusConnection &bus = QDBusConnection::sessionBus(), QObject *parent = nullptr);

    double idleSeconds() override;
    // True until the monitor is known to be missing.
    bool hasSource() const override { return !m_missing; }

Q_SIGNALS:
    // The monitor answered a reading, or was found missing.
    void answered();

private:
    void ask();

    QDBusConnection m_bus;
    double m_seconds = 0;
    bool m_asking = false;
    bool m_missing = false;
    bool m_answeredOnce = false;
};

} // namespace Quorvel
