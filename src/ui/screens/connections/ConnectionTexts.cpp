/*
 * Supplies the wording about missing browsers and the automation permission, and the rule for when
 * that permission may be requested. Keeping them together lets the cards share one phrasing.
 */
#include "ui/screens/connections/ConnectionTexts.h"

namespace Quorvel::ConnectionTexts {

QString notInstalled()
{
    return QStringLiteral("Не найден в PATH");
}

QString permission(AutomationPermissionStatus status, bool extensionDrives)
{
    switch (status) {
    case AutomationPermissionStatus::granted:
        return QStringLiteral("Управление браузером разрешено");
    case AutomationPermissionStatus::denied:
        return QStringLiteral("Управление браузером запрещено");
    case AutomationPermissionStatus::notDetermined:
        return QStringLiteral("Разрешение ещё не запрошено");
    case AutomationPermissionStatus::unavailable:
        // The extension flag matters for this status alone: it chooses between saying that the
        // extension drives the browser and asking the user to connect it.
        return extensionDrives
            ? QStringLiteral("В Linux нет управления сценариями: браузером управляет расширение")
            : QStringLiteral("В Linux нет управления сценариями: подключите расширение, чтобы управлять браузером");
    case AutomationPermissionStatus::notRequired:
        return QStringLiteral("Не требуется для Native Messaging");
    }
    // Each listed status returns above, so an empty string comes back only for a value outside
    // them.
    return {};
}

bool canBeRequested(AutomationPermissionStatus status)
{
    // A refusal counts as well, so the user can ask again after denying.
    return status == AutomationPermissionStatus::notDetermined || status == AutomationPermissionStatus::denied;
}

QString permissionRowTitle()
{
    return QStringLiteral("Управление сценариями");
}

} // namespace Quorvel::ConnectionTexts
