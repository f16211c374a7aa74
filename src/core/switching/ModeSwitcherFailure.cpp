// How a failed switch reaches the user wherever they are.

#include "ModeSwitcher.h"

#include "core/StoreContext.h"
#include "core/StoreLog.h"

#include "platform/DesktopNotifications.h"

namespace Quorvel {

namespace {

const QString failureNotification = QStringLiteral("switchFailure");
const QString failureTitle = QStringLiteral("Режим не переключён");

} // namespace

OwnedTask<> ModeSwitcher::notifySwitchFailure(QString text)
{
    // Asking first, so that nothing starts a notification server the user does not run. The
    // notifications outlive the switcher.
    DesktopNotifications &notifications = m_notifications;
    if (!co_await notifications.isAuthorised())
        co_return;
    if (!co_await notifications.notify(failureNotification, failureTitle, text))
        qCWarning(lcStore, "Switch failure notification was not delivered");
}

} // namespace Quorvel
