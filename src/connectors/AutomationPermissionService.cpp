/*
 * Answers from the browser kind alone, without asking the system or keeping state.
 */
#include "AutomationPermissionService.h"

namespace Quorvel {

AutomationPermissionStatus AutomationPermissionService::determine(BrowserKind browser, bool prompt)
{
    Q_UNUSED(prompt);
    switch (browser) {
    case BrowserKind::firefox:
        return AutomationPermissionStatus::notRequired;
    case BrowserKind::chrome:
    case BrowserKind::brave:
    case BrowserKind::edge:
    case BrowserKind::chromium:
    case BrowserKind::safari:
        return AutomationPermissionStatus::unavailable;
    }
    // Reached only by a value outside the enumerators; with no default above, compilers can warn
    // about a kind left unhandled.
    return AutomationPermissionStatus::unavailable;
}

void AutomationPermissionService::openSystemSettings()
{
}

} // namespace Quorvel
