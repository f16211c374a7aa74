#include "SessionLimits.h"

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
    return keys && keys->availability() == GlobalKeys::Availability::unavailable;
}

QString hotKeysUnavailableReason()
{
    return QStringLiteral("В этом сеансе глобальные сочетания клавиш недоступны: рабочий стол не предоставляет их "
                          "программам. Их можно назначить вручную в настройках клавиатуры рабочего стола, указав "
                          "для сочетания команду режима.");
}

QString switchCommand(const QUuid &modeID)
{
    return QStringLiteral("Quorvel --intent switch ") + modeID.toString(QUuid::WithoutBraces);
}

} // namespace Quorvel::SessionLimits
