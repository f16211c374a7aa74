// The entry of a mode switch and of the recovery of interrupted browser transactions.

#include "AppStore.h"

#include "platform/Preferences.h"

namespace Quorvel {

QCoro::Task<> AppStore::switchModeFromBrowserToolbar(QUuid modeID)
{
    if (m_preferences.value(PreferenceKeys::onboardingVersion) < 2 || m_switchingBrowser)
        co_return;
    emit modeSwitchRequested(modeID);
    co_return;
}

QCoro::Task<> AppStore::recoverInterruptedBrowserTransactions()
{
    if (m_recoveringBrowserTransactions)
        co_return;
    m_recoveringBrowserTransactions = true;
    m_recoveringBrowserTransactions = false;
    co_return;
}

} // namespace Quorvel
