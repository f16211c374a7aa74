#pragma once

#include <memory>

class QObject;

namespace Quorvel {

class AppStore;
struct AppStoreServices;
class DesktopNotifications;
class DesktopShortcuts;
class GlobalHotKeyController;
class GlobalKeys;
class IdleTime;
class LaunchAtLoginService;
class ModeShortcutRegistration;
class PowerSourceService;
class TrayHost;
class WindowSystem;

// This desktop's services for the store: the window in front, the global keys (X11 grabs, or the
// desktop portal in a Wayland session), launch at login, notifications, idle time and the power
// source. Owned here for the life of the application; only what the caller left empty is filled.
class DesktopServices {
public:
    DesktopServices();
    ~DesktopServices();

    void fill(AppStoreServices &services);
    // The keys behind the hot keys fill() made; none where the caller brought its own.
    const GlobalKeys *globalKeys() const { return m_keys.get(); }
    // The idle time fill() set up; none where the caller brought its own.
    const IdleTime *idleTime() const { return m_idleTime.get(); }

    // In a GNOME session, the mode keys written into its keyboard settings follow the store's modes
    // (see ModeShortcutRegistration); elsewhere there is no registration.
    void followModes(AppStore &store);
    ModeShortcutRegistration *shortcutRegistration() const { return m_shortcutRegistration.get(); }

    // The desktop's tray host, followed on the session bus.
    TrayHost *trayHost();

private:
    std::unique_ptr<WindowSystem> m_windowSystem;
    std::unique_ptr<GlobalKeys> m_keys;
    std::unique_ptr<GlobalHotKeyController> m_hotKeys;
    std::unique_ptr<LaunchAtLoginService> m_launchAtLogin;
    std::unique_ptr<DesktopNotifications> m_notifications;
    std::unique_ptr<IdleTime> m_idleTime;
    std::unique_ptr<PowerSourceService> m_powerSource;
    std::unique_ptr<DesktopShortcuts> m_desktopShortcuts;
    std::unique_ptr<ModeShortcutRegistration> m_shortcutRegistration;
    std::unique_ptr<TrayHost> m_trayHost;
};

} // namespace Quorvel
