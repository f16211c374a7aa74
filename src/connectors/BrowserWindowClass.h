#pragma once

#include "model/Enums.h"
#include "platform/WindowSystem.h"

#include <optional>

namespace Quorvel {

// The browser a window belongs to, from its X11 class: the instance name first, then the class
// name (Chromium-family browsers put their profile in one of the two).
std::optional<BrowserKind> browserKindOfWindow(const WindowClass &windowClass);

} // namespace Quorvel
