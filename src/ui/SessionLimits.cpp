/*
 * Answers what the current session withholds and supplies the Russian text that explains it.
 * Toolbar support depends on the Wayland check alone, while key support depends on the
 * availability GlobalKeys reports. Nothing is stored here, so each call reflects the objects
 * passed in.
 */
#include "SessionLimits.h"

#include "core/services/ModeShortcutRegistration.h"
#include "model/Records.h"
#include "platform/GlobalKeys.h"
#include "platform/WindowSystem.h"

namespace Quorvel::SessionLimits {

QString toolbarUnavailableReason()
{
    if (!WindowSystem::isWaylandSession())
        return {};
    return QStringLiteral("Недоступна в сеансе Wayland: рабочий стол не сообщает программам, где находится "
                          "окно браузера, поэтому панель не может появиться у его границы.");
}

bool hotKeysUnavailable(const GlobalKeys *keys)
{
    // Null keys count as not unavailable, so workingShortcut then returns the mode's own key.
    return keys && keys->availability() == GlobalKeys::Availability::unavailable;
}

QString hotKeysUnavailableReason()
{
    return QStringLiteral("В этом сеансе глобальные сочетания клавиш недоступны: рабочий стол не предоставляет их "
                          "программам. Их можно назначить вручную в настройках клавиатуры рабочего стола, указав "
                          "для сочетания команду режима.");
}

QString hotKeysDesktopSettingsReason()
{
    return QStringLiteral("Рабочий стол не предоставляет программам глобальные сочетания клавиш, но их можно "
                          "записать в настройки клавиатуры GNOME. Quorvel делает это только по вашей кнопке и "
                          "убирает свои сочетания, когда режим или его клавиша исчезает.");
}

QString workingShortcut(const WorkMode &mode, const GlobalKeys *keys, const ModeShortcutRegistration *registration)
{
    if (!hotKeysUnavailable(keys))
        return mode.shortcut;
    if (registration) {
        // Matched by mode ID, and the first match wins. The keys come from the registered entry,
        // which need not equal mode.shortcut.
        for (const DesktopShortcuts::Shortcut &each : registration->registered()) {
            if (each.modeID == mode.id)
                return each.keys;
        }
    }
    return {};
}

QString switchCommand(const QUuid &modeID)
{
    // Forwarded so that the command has one source.
    return ModeShortcutRegistration::switchCommand(modeID);
}

} // namespace Quorvel::SessionLimits
