#include "ui/screens/ScreenPages.h"

#include "ui/shell/FeaturePage.h"

namespace Quorvel {

QWidget *makeMemoryPage(const ScreenContext &)
{
    return new FeaturePage(title(AppDestination::memory), QString());
}

} // namespace Quorvel
