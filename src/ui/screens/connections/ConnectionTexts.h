#pragma once

#include "connectors/AutomationPermissionStatus.h"

#include <QString>

namespace Quorvel::ConnectionTexts {

// A browser that is not on PATH.
QString notInstalled();
// What the permission to drive the selected browser by script reads as. Linux browsers offer no
// scripting channel: "unavailable" says so, and whether the extension drives the browser instead.
QString permission(AutomationPermissionStatus status, bool extensionDrives);
// Whether asking for the permission can change anything: only a permission the user has not
// granted yet. "unavailable" and "notRequired" name none to ask for.
bool canBeRequested(AutomationPermissionStatus status);
// The title of the diagnostics row about that permission.
QString permissionRowTitle();

} // namespace Quorvel::ConnectionTexts
