#include "WindowSystem.h"

#include <QtGlobal>

namespace Quorvel {

namespace {

class NoWindowSystem final : public WindowSystem {
public:
    std::optional<WindowClass> activeWindowClass() override { return std::nullopt; }
};

} // namespace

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
