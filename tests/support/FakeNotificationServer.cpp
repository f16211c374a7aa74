/*
 * Stands in for a desktop notification service: it keeps the sender, text and ids of each
 * notification in arrival order and shows nothing. The object is exported first and the name
 * claimed second, so callers never find the name without the object.
 */
#include "FakeNotificationServer.h"

namespace QuorvelTest {

namespace {

const QString connectionName = QStringLiteral("fake-notification-server");
const QString serviceName = QStringLiteral("org.freedesktop.Notifications");

} // namespace

FakeNotificationServer::FakeNotificationServer(QStringList capabilities)
    : m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName))
    , m_capabilities(std::move(capabilities))
{
}

FakeNotificationServer::~FakeNotificationServer()
{
    m_bus.unregisterService(serviceName);
    QDBusConnection::disconnectFromBus(connectionName);
}

bool FakeNotificationServer::start()
{
    return m_bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), this,
               QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals)
        && m_bus.registerService(serviceName);
}

QStringList FakeNotificationServer::GetCapabilities()
{
    return m_capabilities;
}

uint FakeNotificationServer::Notify(const QString &appName, uint replacesID, const QString &, const QString &summary,
    const QString &body, const QStringList &, const QVariantMap &, int)
{
    // Two new notifications get ids 1 and 2; one that replaces 1 is answered 1 again, leaves the
    // counter at 2 and is still recorded as a separate entry.
    const uint id = replacesID != 0 ? replacesID : ++m_lastID;
    m_received.append({ appName, replacesID, summary, body, id });
    return id;
}

void FakeNotificationServer::CloseNotification(uint)
{
}

QString FakeNotificationServer::GetServerInformation(QString &vendor, QString &version, QString &specVersion)
{
    // QtDBus sends the return value first, then the reference parameters as further outputs.
    vendor = QStringLiteral("Quorvel tests");
    version = QStringLiteral("1");
    specVersion = QStringLiteral("1.2");
    return QStringLiteral("fake-notification-server");
}

} // namespace QuorvelTest
