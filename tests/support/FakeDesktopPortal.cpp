/*
 * Serves a settings table, and a shortcuts adaptor when one is offered, from a named session-bus
 * connection. A test fills the table with set(), then calls start(); clients read through ReadAll
 * and ReadOne, and change() updates the table before it signals.
 */
#include "FakeDesktopPortal.h"

#include "FakeGlobalShortcuts.h"

#include <QDBusMetaType>

FakeDesktopPortal::FakeDesktopPortal()
    : m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake-desktop-portal")))
{
    // QtDBus can marshal ReadAll's nested map only once its type is registered, so this comes
    // before the object is exported.
    qDBusRegisterMetaType<Settings>();
}

FakeDesktopPortal::~FakeDesktopPortal()
{
    m_bus.unregisterService(QStringLiteral("org.freedesktop.portal.Desktop"));
    QDBusConnection::disconnectFromBus(QStringLiteral("fake-desktop-portal"));
}

FakeGlobalShortcuts &FakeDesktopPortal::offerGlobalShortcuts()
{
    // The adaptor is a child of this object and dies with it; a second call returns the same one.
    if (!m_globalShortcuts)
        m_globalShortcuts = new FakeGlobalShortcuts(this, m_bus);
    return *m_globalShortcuts;
}

bool FakeDesktopPortal::start()
{
    return m_bus.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), this,
               QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals | QDBusConnection::ExportAdaptors)
        && m_bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop"));
}

void FakeDesktopPortal::set(const QString &nameSpace, const QString &key, const QVariant &value)
{
    m_settings[nameSpace].insert(key, value);
}

void FakeDesktopPortal::change(const QString &nameSpace, const QString &key, const QVariant &value)
{
    set(nameSpace, key, value);
    Q_EMIT SettingChanged(nameSpace, key, QDBusVariant(value));
}

FakeDesktopPortal::Settings FakeDesktopPortal::ReadAll(const QStringList &namespaces)
{
    Settings result;
    for (const QString &each : namespaces) {
        // Namespaces match by exact name: unknown ones are left out, and an empty list gives an
        // empty map.
        if (m_settings.contains(each))
            result.insert(each, m_settings.value(each));
    }
    return result;
}

QDBusVariant FakeDesktopPortal::ReadOne(const QString &nameSpace, const QString &key)
{
    return QDBusVariant(m_settings.value(nameSpace).value(key));
}
