// How a failed switch reaches the user wherever they are, and the way out of a switch that a
// redirecting page keeps failing.

#include "AppStore.h"

#include "StoreLog.h"

#include "connectors/BrowserScripting.h"
#include "platform/Clock.h"
#include "platform/DesktopNotifications.h"

#include <QPointer>

namespace Quorvel {

namespace {

const QString failureNotification = QStringLiteral("switchFailure");
const QString failureTitle = QStringLiteral("Режим не переключён");

} // namespace

OwnedTask<> AppStore::notifySwitchFailure(QString text)
{
    // Asking first, so that nothing starts a notification server the user does not run. The
    // notifications outlive the store.
    DesktopNotifications &notifications = *m_notifications;
    if (!co_await notifications.isAuthorised())
        co_return;
    if (!co_await notifications.notify(failureNotification, failureTitle, text))
        qCWarning(lcStore, "Switch failure notification was not delivered");
}

std::optional<AppStore::AddressOffer> AppStore::offerToKeep(
    const WorkMode &target, const QString &storedURL, const std::optional<QString> &shownURL)
{
    if (!shownURL)
        return std::nullopt;
    for (const BrowserTab &tab : target.tabs) {
        if (tab.url == storedURL)
            return AddressOffer { target.id, tab.id, storedURL, *shownURL };
    }
    return std::nullopt;
}

void AppStore::keepShownAddress()
{
    if (!m_addressOffer)
        return;
    const AddressOffer offer = *m_addressOffer;
    const auto findTab = [&]() -> BrowserTab * {
        WorkMode *mode = findMode(offer.modeID);
        if (!mode)
            return nullptr;
        for (BrowserTab &tab : mode->tabs) {
            if (tab.id == offer.tabID)
                return tab.url == offer.storedURL ? &tab : nullptr;
        }
        return nullptr;
    };
    // The tab went or was edited since the switch failed: the user's own change stands.
    if (!findTab()) {
        clearLastError(ErrorKind::modeSwitch);
        setToast(QStringLiteral("Вкладка уже изменена: адрес не заменён"));
        return;
    }
    checkpoint();
    BrowserTab *tab = findTab();
    tab->url = offer.shownURL;
    tab->domain = BrowserScripting::domainOf(offer.shownURL);
    findMode(offer.modeID)->updatedAt = m_clock.now();
    publishState();
    // The error it answered is dealt with.
    clearLastError(ErrorKind::modeSwitch);
    setToast(QStringLiteral("Адрес вкладки заменён: переключите режим ещё раз"));
    persist();
}

} // namespace Quorvel
