#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace Quorvel {

// Whether the application may drive the selected browser. Stored and compared by its text.
enum class AutomationPermissionStatus { granted, denied, notDetermined, unavailable, notRequired };

QString automationPermissionStatusText(AutomationPermissionStatus status);
std::optional<AutomationPermissionStatus> automationPermissionStatusFromText(QStringView text);

// A browser that needs no permission counts as permitted.
bool isGranted(AutomationPermissionStatus status);

} // namespace Quorvel
