/*
 * Runs a tray watcher whose D-Bus object lives on its own thread, while the test starts, stops and
 * reads it from another. The item list is the state both threads touch, so each access takes the
 * mutex.
 */
#include "FakeStatusNotifierWatcher.h"

#include <QMutexLocker>

namespace QuorvelTest {

namespace {

const QString watcherConnection = QStringLiteral("fake-status-notifier-watcher");
const QString watcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString watcherPath = QStringLiteral("/StatusNotifierWatcher");

} // namespace

QStringList StatusNotifierWatcherObject::items() const
{
    const QMutexLocker locker(&m_mutex);
    return m_items;
}

void StatusNotifierWatcherObject::clear()
{
    const QMutexLocker locker(&m_mutex);
    m_items.clear();
}

void StatusNotifierWatcherObject::RegisterStatusNotifierItem(const QString &service)
{
    const QMutexLocker locker(&m_mutex);
    // An item that registers again under the same name stays listed once.
    if (!m_items.contains(service))
        m_items.append(service);
}

void StatusNotifierWatcherObject::RegisterStatusNotifierHost(const QString &)
{
}

FakeStatusNotifierWatcher::FakeStatusNotifierWatcher()
    : m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, watcherConnection))
    , m_object(new StatusNotifierWatcherObject)
{
    // QtDBus delivers calls in the object's thread, so that thread's event loop must run for them
    // to be answered.
    m_object->moveToThread(&m_thread);
    m_thread.start();
}

FakeStatusNotifierWatcher::~FakeStatusNotifierWatcher()
{
    stop();
    // The thread must have ended before the object is deleted, or a call could still be running in
    // it.
    m_thread.quit();
    m_thread.wait();
    delete m_object;
    QDBusConnection::disconnectFromBus(watcherConnection);
}

bool FakeStatusNotifierWatcher::start()
{
    return m_bus.registerObject(
               watcherPath, m_object, QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties)
        && m_bus.registerService(watcherService);
}

void FakeStatusNotifierWatcher::stop()
{
    m_bus.unregisterService(watcherService);
    m_bus.unregisterObject(watcherPath);
    m_object->clear();
}

} // namespace QuorvelTest
