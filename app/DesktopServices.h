#pragma once

#include <memory>

class QObject;

namespace Quorvel {

struct AppStoreServices;
class DesktopNotifications;
class GlobalHotKeyController;
class GlobalKeys;
class IdleTime;
class LaunchAtLoginService;
class PowerSourceService;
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

private:
    std::unique_ptr<WindowSystem> m_windowSystem;
    std::unique_ptr<GlobalKeys> m_keys;
    std::unique_ptr<GlobalHotKeyController> m_hotKeys;
    std::unique_ptr<LaunchAtLoginService> m_launchAtLogin;
    std::unique_ptr<DesktopNotifications> m_notifications;
    std::unique_ptr<IdleTime> m_idleTime;
    std::unique_ptr<PowerSourceService> m_powerSource;
};

} // namespace Quorvel
