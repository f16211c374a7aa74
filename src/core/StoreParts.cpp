/*
 * Binds a bundle of references through one store's accessors, copying none of the parts. The
 * notices reference is the store itself, so the store must outlive the bundle.
 */
#include "StoreParts.h"

#include "AppStore.h"

namespace Quorvel {

StoreParts::StoreParts(AppStore &store)
    : library(store.libraryState())
    , modes(store.modeEdits())
    , tabs(store.tabEdits())
    , inbox(store.inboxEdits())
    , focus(store.focusEdits())
    , exchange(store.exchange())
    , connections(store.browserConnections())
    , switcher(store.switcher())
    , automations(store.automations())
    , reminders(store.reminders())
    , launchAtLogin(store.launchAtLogin())
    , onboarding(store.onboarding())
    , requests(store.browserRequests())
    , bridge(store.bridge())
    , notices(store)
{
}

} // namespace Quorvel
