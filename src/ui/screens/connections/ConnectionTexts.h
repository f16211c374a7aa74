#pragma once

#include "connectors/AutomationPermissionStatus.h"

#include <QString>

namespace Quorvel::ConnectionTexts {

// A browser that is not on PATH.
QString notInstalled();
// What the permission to drive the selected browser by script reads as. Linux browsers offer no
// scripting channel: "unavailable" says so, and that the extension drives the browser.
QString permission(AutomationPermissionStatus status);
// The title of the diagnostics row about that permission.
QString permissionRowTitle();

} // namespace Quorvel::ConnectionTexts
