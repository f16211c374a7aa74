#include "ui/screens/ScreenPages.h"

#include "ui/shell/FeaturePage.h"

namespace Quorvel {

QWidget *makeHistoryPage(const ScreenContext &)
{
    return new FeaturePage(title(AppDestination::history), QString());
}

} // namespace Quorvel
