#include "ui/screens/ScreenPages.h"

#include "ui/shell/FeaturePage.h"

namespace Quorvel {

QWidget *makeAutomationsPage(const ScreenContext &)
{
    return new FeaturePage(title(AppDestination::automations), QString());
}

} // namespace Quorvel
