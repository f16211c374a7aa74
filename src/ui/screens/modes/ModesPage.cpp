#include "ui/screens/ScreenPages.h"

#include "ui/shell/FeaturePage.h"

namespace Quorvel {

QWidget *makeModesPage(const ScreenContext &)
{
    return new FeaturePage(title(AppDestination::modes), QString());
}

} // namespace Quorvel
