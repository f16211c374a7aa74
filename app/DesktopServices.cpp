/*
 * Fills the empty slots of the store's service set with implementations that suit the running
 * session. What it hands out are raw pointers and lambdas over objects owned here, so this object
 * has to outlive their use. fill() comes before the store is built from the set, followModes()
 * after it, as it needs the store's library state.
 */
#include "DesktopServices.h"

#include "core/AppStore.h"
#include "core/services/GlobalHotKeyController.h"
#include "core/services/LaunchAtLoginService.h"
#include "core/services/ModeShortcutRegistration.h"
#include "platform/BusIdleTime.h"
#include "platform/DBusNotifications.h"
#include "platform/GnomeCustomShortcuts.h"
#include "platform/PortalGlobalKeys.h"
#include "platform/PowerSourceService.h"
#include "platform/StatusNotifierTrayHost.h"
#include "platform/WindowSystem.h"
#include "platform/X11GlobalKeys.h"
#include "platform/X11IdleTime.h"
#include "platform/X11WindowSystem.h"
#include "storage/EncryptedICloudSyncService.h"
#include "storage/StateRepository.h"

#include <QCoreApplication>
#include <QGuiApplication>

namespace Quorvel {

DesktopServices::DesktopServices() = default;
// Defined here, where the types the header only declares are complete, as unique_ptr needs to
// delete them. Members go in reverse order: the hot key controller before its keys, the
// registration before its shortcuts.
DesktopServices::~DesktopServices() = default;

// Meant for one call: a second with empty slots would replace the members and leave the first
// set's pointers dangling.
void DesktopServices::fill(AppStoreServices &services)
{
    if (!services.windowSystem) {
        m_windowSystem = std::make_unique<X11WindowSystem>();
        services.windowSystem = m_windowSystem.get();
    }
    if (!services.hotKeys) {
        // Under Wayland XWayland sees only keys sent to X programs: there the portal decides.
        if (WindowSystem::isWaylandSession())
            m_keys = std::make_unique<PortalGlobalKeys>();
        else
            m_keys = std::make_unique<X11GlobalKeys>();
        m_hotKeys = std::make_unique<GlobalHotKeyController>(*m_keys);
        services.hotKeys = m_hotKeys.get();
    }
    if (!services.launchAtLogin) {
        m_launchAtLogin = std::make_unique<LaunchAtLoginService>(QCoreApplication::applicationFilePath());
        services.launchAtLogin = m_launchAtLogin.get();
    }
    if (!services.notifications) {
        m_notifications = std::make_unique<DBusNotifications>();
        services.notifications = m_notifications.get();
    }
    if (!services.idleSeconds) {
        // XWayland counts only the input sent to X programs: a Wayland session asks the desktop on the bus.
        if (WindowSystem::isWaylandSession())
            m_idleTime = std::make_unique<BusIdleTime>();
        else
            m_idleTime = std::make_unique<X11IdleTime>();
        services.idleSeconds = [idle = m_idleTime.get()] { return qint64(idle->idleSeconds()); };
    }
    if (!services.onBattery) {
        m_powerSource = std::make_unique<PowerSourceService>();
        // Asked afresh on each call; any answer other than battery counts as false.
        services.onBattery = [power = m_powerSource.get()] { return power->current() == QuorvelPowerSource::battery; };
    }
    if (!services.applicationIsActive)
        services.applicationIsActive = [] { return QGuiApplication::applicationState() == Qt::ApplicationActive; };
}

void DesktopServices::followModes(AppStore &store)
{
    // The variable is a colon-separated list: "ubuntu:GNOME" matches by its second entry. Unset,
    // it yields one empty entry and no match.
    const QStringList desktops = qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(QLatin1Char(':'));
    if (!desktops.contains(QStringLiteral("GNOME"), Qt::CaseInsensitive))
        return;
    auto shortcuts = GnomeCustomShortcuts::create();
    if (!shortcuts)
        return;
    // Stored before the registration is built, which receives a reference to it.
    m_desktopShortcuts = std::move(shortcuts);
    m_shortcutRegistration = std::make_unique<ModeShortcutRegistration>(store.libraryState(), *m_desktopShortcuts);
}

TrayHost *DesktopServices::trayHost()
{
    // Made on the first call; later calls return the same host, still owned here.
    if (!m_trayHost)
        m_trayHost = std::make_unique<StatusNotifierTrayHost>();
    return m_trayHost.get();
}

} // namespace Quorvel
