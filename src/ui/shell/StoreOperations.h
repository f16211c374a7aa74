#pragma once

#include "model/Records.h"

#include <QUuid>

namespace Quorvel {

class AppStore;

// The store operations of the menus, the palette and the approval card that come with the mode
// edits and the automation engine. Each is one call into the store; a store built without that
// operation yet leaves the call out, so this layer builds on either side of those changes.
namespace StoreOperations {

void addMode(AppStore &store);
void sleepActiveMode(AppStore &store);
void moveActiveTab(AppStore &store, const BrowserTab &tab, const QUuid &targetModeID);
void approvePendingAutomation(AppStore &store);
void dismissPendingAutomation(AppStore &store);

} // namespace StoreOperations

} // namespace Quorvel
