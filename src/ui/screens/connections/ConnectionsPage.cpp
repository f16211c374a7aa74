#include "ui/screens/ScreenPages.h"

#include "ui/shell/FeaturePage.h"

namespace Quorvel {

QWidget *makeConnectionsPage(const ScreenContext &)
{
    return new FeaturePage(title(AppDestination::connections), QString());
}

} // namespace Quorvel
