#pragma once

#include "DesktopNotifications.h"

#include <QDBusConnection>
#include <QHash>
#include <QObject>

class QDBusServiceWatcher;

namespace Quorvel {

// org.freedesktop.Notifications on the session bus. Notifications count as allowed while some
// program owns that name: the desktop has no other answer to "may this application notify". The
// server's own number of each identifier's last notification is kept, so that the next one under
// that identifier replaces it instead of piling up.
class DBusNotifications final : public QObject, public DesktopNotifications {
    Q_OBJECT

public:
    explicit DBusNotifications(const QDBusConnection &bus = QDBusConnection::sessionBus(), QObject *parent = nullptr);

    OwnedTask<bool> isAuthorised() override;
    OwnedTask<bool> notify(QString identifier, QString title, QString body) override;

    // Markup the server would read as tags taken literally ("&", "<", ">").
    static QString escapedBody(const QString &body);

private:
    QDBusConnection m_bus;
    QDBusServiceWatcher *m_watcher = nullptr;
    QHash<QString, uint> m_lastNotificationIDs;
};

} // namespace Quorvel
