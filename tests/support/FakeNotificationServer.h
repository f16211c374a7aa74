#pragma once

#include <QDBusConnection>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

namespace QuorvelTest {

// org.freedesktop.Notifications on its own connection to the private test bus: records every
// notification it is sent and numbers them as a real server does.
class FakeNotificationServer : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    struct Notification {
        QString appName;
        uint replacesID = 0;
        QString summary;
        QString body;
        uint id = 0; // what the server answered
    };

    explicit FakeNotificationServer(QStringList capabilities = { QStringLiteral("body") });
    ~FakeNotificationServer() override;

    // Takes the name on the bus.
    bool start();
    const QList<Notification> &received() const { return m_received; }

public Q_SLOTS:
    QStringList GetCapabilities();
    uint Notify(const QString &appName, uint replacesID, const QString &appIcon, const QString &summary,
        const QString &body, const QStringList &actions, const QVariantMap &hints, int expireTimeout);
    void CloseNotification(uint id);
    QString GetServerInformation(QString &vendor, QString &version, QString &specVersion);

private:
    QDBusConnection m_bus;
    QStringList m_capabilities;
    QList<Notification> m_received;
    uint m_lastID = 0;
};

} // namespace QuorvelTest
