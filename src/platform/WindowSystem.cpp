/*
 * Holds the window-system logic that needs no display connection: matching windows by program,
 * searching the stacking list, telling a Wayland session from the environment, and a shared
 * fallback that reports no windows.
 */
#include "WindowSystem.h"

#include <QtGlobal>

namespace Quorvel {

namespace {

class NoWindowSystem final : public WindowSystem {
public:
    std::optional<WindowClass> activeWindowClass() override { return std::nullopt; }
};

} // namespace

bool ClientWindow::sharesProgramWith(const ClientWindow &other) const
{
    if (processID && other.processID)
        return *processID == *other.processID;
    return windowClass == other.windowClass;
}

std::optional<ClientWindow> WindowSystem::frontWindowOf(const ClientWindow &owner, QSize largerThan)
{
    // The list runs front to back, so the first match is the front-most. Equal sizes fail: 300x200
    // is not larger than 300x100.
    for (const ClientWindow &window : stackedWindows()) {
        if (window.sharesProgramWith(owner) && window.frame.width() > largerThan.width()
            && window.frame.height() > largerThan.height())
            return window;
    }
    return std::nullopt;
}

bool WindowSystem::isWaylandSession()
{
    return qEnvironmentVariable("XDG_SESSION_TYPE").compare(QLatin1StringView("wayland"), Qt::CaseInsensitive) == 0
        || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

WindowSystem &WindowSystem::none()
{
    static NoWindowSystem instance;
    return instance;
}

} // namespace Quorvel
