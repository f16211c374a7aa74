#pragma once

#include "model/Records.h"

#include <QUuid>

namespace Quorvel {

class AppStore;

// The store operations the shell's menus and palette call that the store does not offer yet
// (mode edits and the automation engine). Each becomes one call into the store once it does;
// until then each does nothing.
namespace StoreOperations {

void addMode(AppStore &store);
void sleepActiveMode(AppStore &store);
void moveActiveTab(AppStore &store, const BrowserTab &tab, const QUuid &targetModeID);
void approvePendingAutomation(AppStore &store);

} // namespace StoreOperations

} // namespace Quorvel
