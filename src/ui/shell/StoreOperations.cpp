#include "ui/shell/StoreOperations.h"

#include "core/AppStore.h"

namespace Quorvel::StoreOperations {

void addMode(AppStore &)
{
}

void sleepActiveMode(AppStore &)
{
}

void moveActiveTab(AppStore &, const BrowserTab &, const QUuid &)
{
}

void approvePendingAutomation(AppStore &)
{
}

} // namespace Quorvel::StoreOperations
