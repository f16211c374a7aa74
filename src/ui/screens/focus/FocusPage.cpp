#include "ui/screens/ScreenPages.h"

#include "ui/shell/FeaturePage.h"

namespace Quorvel {

QWidget *makeFocusPage(const ScreenContext &)
{
    return new FeaturePage(title(AppDestination::focus), QString());
}

} // namespace Quorvel
