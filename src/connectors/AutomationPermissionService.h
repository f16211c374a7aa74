#pragma once

#include "AutomationPermissionStatus.h"
#include "model/Enums.h"

namespace Quorvel {

// Whether the application may drive a browser by script. Linux browsers have no scripting channel
// to ask about: the Chromium family and Safari are unavailable, and Firefox, which is reached by
// launch arguments only, needs no permission.
class AutomationPermissionService {
public:
    // Never shows anything on Linux, so prompt changes nothing and the call never blocks.
    static AutomationPermissionStatus determine(BrowserKind browser, bool prompt);

    // There is no settings page for a permission that does not exist here: does nothing.
    static void openSystemSettings();
};

} // namespace Quorvel
