// The offer, after a switch, to store the addresses where the target's pages ended (pages that
// redirect), and its acceptance.

#include "ModeSwitcher.h"

#include "SwitchPlan.h"

#include "core/StoreContext.h"

#include "connectors/BrowserScripting.h"
#include "model/RussianText.h"
#include "platform/Clock.h"

namespace Quorvel {

std::optional<AddressOffer> ModeSwitcher::addressOffer(
    const QUuid &targetID, const QJsonValue &rows, const QList<BrowserTab> &merged)
{
    QList<AddressOffer::Tab> tabs = SwitchPlan::redirectedTabs(rows, merged);
    if (tabs.isEmpty())
        return std::nullopt;
    return AddressOffer { targetID, std::move(tabs) };
}

void ModeSwitcher::keepShownAddresses(const AddressOffer &offer)
{
    // The offered tabs that still hold the address they were offered for: a tab the user edited,
    // moved or closed since keeps what the user did.
    QHash<QUuid, QString> replacements;
    if (const WorkMode *mode = findMode(offer.modeID)) {
        for (const BrowserTab &tab : mode->tabs) {
            for (const AddressOffer::Tab &offered : offer.tabs) {
                if (offered.tabID == tab.id && offered.storedURL == tab.url)
                    replacements.insert(tab.id, offered.shownURL);
            }
        }
    }
    if (replacements.isEmpty()) {
        m_store.showToast(QStringLiteral("Вкладки уже изменены: адреса не заменены"));
        return;
    }
    m_store.takeUndoPoint();
    m_store.changeLibrary([&](PersistedState &library) {
        WorkMode *mode = findMode(library, offer.modeID);
        for (BrowserTab &tab : mode->tabs) {
            const auto found = replacements.constFind(tab.id);
            if (found == replacements.cend())
                continue;
            tab.url = *found;
            tab.domain = BrowserScripting::domainOf(tab.url);
        }
        mode->updatedAt = m_clock.now();
    });
    m_store.showToast(QStringLiteral("Новые адреса сохранены: ") + RussianText::tabs(replacements.size()));
    m_store.saveLibrary();
}

} // namespace Quorvel
