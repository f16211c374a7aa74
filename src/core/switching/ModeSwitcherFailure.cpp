// How a failed switch reaches the user wherever they are, and the way out of a switch that a
// redirecting page keeps failing.

#include "ModeSwitcher.h"

#include "core/StoreContext.h"
#include "core/StoreLog.h"

#include "connectors/BrowserScripting.h"
#include "platform/Clock.h"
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

std::optional<AddressOffer> ModeSwitcher::offerToKeep(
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

void ModeSwitcher::keepShownAddress(AddressOffer offer)
{
    // The offered tab while it still holds the address the switch failed on; const or not as the
    // library given.
    const auto findTab = [&offer](auto &library) {
        decltype(&library.modes.front().tabs.front()) found = nullptr;
        for (auto &mode : library.modes) {
            if (mode.id != offer.modeID)
                continue;
            for (auto &tab : mode.tabs) {
                if (tab.id == offer.tabID) {
                    if (tab.url == offer.storedURL)
                        found = &tab;
                    break;
                }
            }
            break;
        }
        return found;
    };
    // The tab went or was edited since the switch failed: the user's own change stands.
    if (!findTab(library())) {
        m_store.clearError(StoreErrorKind::modeSwitch);
        m_store.showToast(QStringLiteral("Вкладка уже изменена: адрес не заменён"));
        return;
    }
    m_store.takeUndoPoint();
    m_store.changeLibrary([&](PersistedState &library) {
        BrowserTab *tab = findTab(library);
        tab->url = offer.shownURL;
        tab->domain = BrowserScripting::domainOf(offer.shownURL);
        findMode(library, offer.modeID)->updatedAt = m_clock.now();
    });
    // The error it answered is dealt with.
    m_store.clearError(StoreErrorKind::modeSwitch);
    m_store.showToast(QStringLiteral("Адрес вкладки заменён: переключите режим ещё раз"));
    m_store.saveLibrary();
}

} // namespace Quorvel
