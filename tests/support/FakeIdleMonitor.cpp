/*
 * Answers idle-time queries over a named session-bus connection with a preset value, counting each
 * query.
 */
#include "FakeIdleMonitor.h"

namespace QuorvelTest {

namespace {

const QString idleMonitorConnection = QStringLiteral("fake-idle-monitor");
const QString idleMonitorService = QStringLiteral("org.gnome.Mutter.IdleMonitor");

} // namespace

FakeIdleMonitor::FakeIdleMonitor()
    : m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, idleMonitorConnection))
{
}

FakeIdleMonitor::~FakeIdleMonitor()
{
    m_bus.unregisterService(idleMonitorService);
    QDBusConnection::disconnectFromBus(idleMonitorConnection);
}

bool FakeIdleMonitor::start()
{
    // The object is exported before the name is taken, so a client that sees the name appear can
    // already call it.
    return m_bus.registerObject(
               QStringLiteral("/org/gnome/Mutter/IdleMonitor/Core"), this, QDBusConnection::ExportAllSlots)
        && m_bus.registerService(idleMonitorService);
}

quint64 FakeIdleMonitor::GetIdletime()
{
    ++m_questions;
    return m_idle;
}

} // namespace QuorvelTest
