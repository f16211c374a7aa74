/*
 * Converts statuses to and from text by linear search of one shared table, so both directions use
 * the same spelling.
 */
#include "AutomationPermissionStatus.h"

#include <array>
#include <utility>

namespace Quorvel {

namespace {

// Keep the count equal to the rows: a larger one adds a zeroed entry, pairing granted with an
// empty text, which would then parse as granted.
constexpr std::array<std::pair<AutomationPermissionStatus, QStringView>, 5> statusTexts { {
    { AutomationPermissionStatus::granted, u"granted" },
    { AutomationPermissionStatus::denied, u"denied" },
    { AutomationPermissionStatus::notDetermined, u"notDetermined" },
    { AutomationPermissionStatus::unavailable, u"unavailable" },
    { AutomationPermissionStatus::notRequired, u"notRequired" },
} };

} // namespace

QString automationPermissionStatusText(AutomationPermissionStatus status)
{
    for (const auto &[value, text] : statusTexts) {
        if (value == status)
            return text.toString();
    }
    return {};
}

std::optional<AutomationPermissionStatus> automationPermissionStatusFromText(QStringView text)
{
    // The match is exact, case included: "Granted" yields no status.
    for (const auto &[value, name] : statusTexts) {
        if (name == text)
            return value;
    }
    return std::nullopt;
}

bool isGranted(AutomationPermissionStatus status)
{
    return status == AutomationPermissionStatus::granted || status == AutomationPermissionStatus::notRequired;
}

} // namespace Quorvel
