/*
 * Turns keyring activity on the session bus into changed(). Collection signals and the secrets
 * service gaining an owner both start one single-shot timer, and its timeout emits the signal. The
 * constructor subscribes only once a bus is known to exist and is connected, and the destructor
 * takes the collection subscriptions back.
 */
#include "platform/KeyringWatch.h"

#include "platform/XdgPaths.h"

#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QFileInfo>

namespace Quorvel {

namespace {

const QString secretsName = QStringLiteral("org.freedesktop.secrets");
const QString servicePath = QStringLiteral("/org/freedesktop/secrets");
const QString serviceInterface = QStringLiteral("org.freedesktop.Secret.Service");
const char *const collectionSignals[] = { "CollectionCreated", "CollectionChanged", "CollectionDeleted" };

// Without an address the bus library would try X11 autolaunch, which starts a bus of its own;
// only an address or the runtime folder's socket count.
bool sessionBusExists()
{
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return true;
    const QString runtime = XdgPaths::runtimeDirectory();
    return !runtime.isEmpty() && QFileInfo(runtime + QStringLiteral("/bus")).exists();
}

} // namespace

KeyringWatch::KeyringWatch(QObject *parent)
    : QObject(parent)
{
    m_coalesce.setSingleShot(true);
    // Zero still waits for the event loop, and starting a running timer restarts it, so a burst of
    // signals ends in one timeout.
    m_coalesce.setInterval(0);
    connect(&m_coalesce, &QTimer::timeout, this, &KeyringWatch::changed);
    if (!sessionBusExists())
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    for (const char *name : collectionSignals) {
        // One successful subscription is enough to count as watching and to make the destructor
        // disconnect.
        m_watching |= bus.connect(
            secretsName, servicePath, serviceInterface, QString::fromLatin1(name), this, SLOT(onCollection()));
    }
    m_service = new QDBusServiceWatcher(secretsName, bus, QDBusServiceWatcher::WatchForRegistration, this);
    // Goes straight to the timer, so a service start falls together with any collection signals
    // around it.
    connect(m_service, &QDBusServiceWatcher::serviceRegistered, &m_coalesce, qOverload<>(&QTimer::start));
}

KeyringWatch::~KeyringWatch()
{
    // Also keeps sessionBus() from being called, and so from connecting, where the constructor
    // found no bus.
    if (!m_watching)
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    for (const char *name : collectionSignals) {
        bus.disconnect(
            secretsName, servicePath, serviceInterface, QString::fromLatin1(name), this, SLOT(onCollection()));
    }
}

void KeyringWatch::onCollection()
{
    m_coalesce.start();
}

} // namespace Quorvel
