/*
 * Forwards each operation to the store through a template that checks at compile time whether the
 * store has a matching member. If it has none, the function compiles to an empty body and the
 * caller gets no sign of it. AppStore must be a complete type here, which is why its header is
 * included.
 */
#include "ui/shell/StoreOperations.h"

#include "core/AppStore.h"

namespace Quorvel::StoreOperations {

namespace {

template<typename Store> void addModeTo(Store &store)
{
    // The check works only inside a template, where Store is a dependent type: a missing member
    // makes the condition false and the branch is discarded. In an ordinary function the same line
    // would fail to compile.
    if constexpr (requires { store.addMode(); })
        store.addMode();
}

template<typename Store> void sleepActiveModeOf(Store &store)
{
    if constexpr (requires { store.sleepActiveMode(); })
        store.sleepActiveMode();
}

template<typename Store> void moveActiveTabOf(Store &store, const BrowserTab &tab, const QUuid &target)
{
    // The test covers the argument types too, so a member of this name that cannot take a tab and
    // an id counts as absent.
    if constexpr (requires { store.moveActiveTab(tab, target); })
        store.moveActiveTab(tab, target);
}

template<typename Store> void approvePendingAutomationOf(Store &store)
{
    if constexpr (requires { store.approvePendingAutomation(); })
        store.approvePendingAutomation();
}

template<typename Store> void dismissPendingAutomationOf(Store &store)
{
    if constexpr (requires { store.dismissPendingAutomation(); })
        store.dismissPendingAutomation();
}

} // namespace

void addMode(AppStore &store)
{
    addModeTo(store);
}

void sleepActiveMode(AppStore &store)
{
    sleepActiveModeOf(store);
}

void moveActiveTab(AppStore &store, const BrowserTab &tab, const QUuid &targetModeID)
{
    moveActiveTabOf(store, tab, targetModeID);
}

void approvePendingAutomation(AppStore &store)
{
    approvePendingAutomationOf(store);
}

void dismissPendingAutomation(AppStore &store)
{
    dismissPendingAutomationOf(store);
}

} // namespace Quorvel::StoreOperations
