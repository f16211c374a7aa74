/*
 * Tracks whether a tray watcher service is registered on the given bus. The constructor connects
 * the change signals and takes one initial reading; from then on setPresent turns registrations
 * and unregistrations into presenceChanged.
 */
#include "StatusNotifierTrayHost.h"

#include <QDBusConnectionInterface>
#include <QDBusServiceWatcher>

namespace Quorvel {

namespace {

const QString watcherService = QStringLiteral("org.kde.StatusNotifierWatcher");

} // namespace

StatusNotifierTrayHost::StatusNotifierTrayHost(const QDBusConnection &bus, QObject *parent)
    : TrayHost(parent)
{
    if (!bus.isConnected() || !bus.interface())
        return;
    // Watched before it is asked for, so that no change falls between the two.
    m_watcher = new QDBusServiceWatcher(watcherService, bus,
        QDBusServiceWatcher::WatchForRegistration | QDBusServiceWatcher::WatchForUnregistration, this);
    connect(m_watcher, &QDBusServiceWatcher::serviceRegistered, this, [this] { setPresent(true); });
    connect(m_watcher, &QDBusServiceWatcher::serviceUnregistered, this, [this] { setPresent(false); });
    // A failed query gives value() false and so reads as absent. The field is written directly, so
    // construction emits nothing.
    m_present = bus.interface()->isServiceRegistered(watcherService).value();
}

void StatusNotifierTrayHost::setPresent(bool present)
{
    if (present == m_present)
        return;
    m_present = present;
    Q_EMIT presenceChanged(present);
}

} // namespace Quorvel
