/*
 * Serves a preset idle time on a named session-bus connection, or a D-Bus error when told to
 * refuse. Refused queries count as well.
 */
#include "FakeScreenSaver.h"

namespace QuorvelTest {

namespace {

const QString screenSaverConnection = QStringLiteral("fake-screen-saver");
const QString screenSaverService = QStringLiteral("org.freedesktop.ScreenSaver");

} // namespace

FakeScreenSaver::FakeScreenSaver()
    : m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, screenSaverConnection))
{
}

FakeScreenSaver::~FakeScreenSaver()
{
    m_bus.unregisterService(screenSaverService);
    QDBusConnection::disconnectFromBus(screenSaverConnection);
}

bool FakeScreenSaver::start()
{
    return m_bus.registerObject(QStringLiteral("/org/freedesktop/ScreenSaver"), this, QDBusConnection::ExportAllSlots)
        && m_bus.registerService(screenSaverService);
}

uint FakeScreenSaver::GetSessionIdleTime()
{
    ++m_questions;
    if (m_refuses) {
        // Works only inside a call that came over D-Bus. Once the error is sent, QtDBus ignores
        // the slot's return value, so the 0 below never reaches the caller.
        sendErrorReply(
            QDBusError::NotSupported, QStringLiteral("GetSessionIdleTime is not supported on this platform"));
        return 0;
    }
    return m_idle;
}

} // namespace QuorvelTest
