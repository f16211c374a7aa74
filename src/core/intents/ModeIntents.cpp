#include "ModeIntents.h"

#include "core/StoreContext.h"

#include "model/ModelCodec.h"
#include "platform/Preferences.h"

#include <algorithm>

namespace Quorvel {

ModeIntents::ModeIntents(StoreContext &store, Preferences &preferences, Actions actions)
    : m_store(store)
    , m_preferences(preferences)
    , m_actions(std::move(actions))
{
}

void ModeIntents::open()
{
    m_open = true;
    consumePending();
}

void ModeIntents::consumePending()
{
    if (!m_open || m_preferences.value(PreferenceKeys::onboardingVersion) < 2)
        return;
    const std::optional<QString> text = m_preferences.stored(PreferenceKeys::pendingIntentModeID).toOptional();
    if (!text)
        return;
    const std::optional<QUuid> modeID = parseUuid(*text);
    if (!modeID)
        return;
    const QList<WorkMode> &modes = m_store.library().modes;
    const bool known
        = std::any_of(modes.cbegin(), modes.cend(), [&](const WorkMode &mode) { return mode.id == *modeID; });
    if (!known)
        return;
    // The switch would refuse the request while another runs, or call the browser missing before
    // discovery has answered: it waits in the preferences, and the end of that switch or the first
    // discovery takes it up.
    if (!m_actions.canSwitchNow())
        return;
    m_preferences.remove(PreferenceKeys::pendingIntentModeID);
    m_actions.switchTo(*modeID);
}

void ModeIntents::handleDeepLink(const QUrl &url)
{
    if (url.scheme().toLower() != u"quorvel" || url.host().toLower() != u"continue")
        return;
    m_actions.switchTo(m_store.library().activeModeID);
}

} // namespace Quorvel
