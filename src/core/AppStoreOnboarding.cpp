// The end of onboarding, forwarded to its object.

#include "AppStore.h"

#include "onboarding/OnboardingCompletion.h"

namespace Quorvel {

// Not a coroutine itself: the lists are moved straight into the onboarding object's call and its
// task is handed back, so the caller awaits that object's result directly.
OwnedTask<bool> AppStore::completeOnboarding(QList<WorkMode> modes, BrowserKind selectedBrowser,
    QHash<QUuid, QString> windowAssignments, QList<AutomationRule> automations)
{
    return m_onboarding->complete(
        std::move(modes), selectedBrowser, std::move(windowAssignments), std::move(automations));
}

OwnedTask<bool> AppStore::completeOnboardingKeepingLibrary()
{
    return m_onboarding->completeKeepingLibrary();
}

} // namespace Quorvel
