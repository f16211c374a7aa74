#include "ui/screens/ScreenPages.h"

#include "ui/shell/FeaturePage.h"

namespace Quorvel {

QWidget *makeInboxPage(const ScreenContext &)
{
    return new FeaturePage(title(AppDestination::inbox), QString());
}

} // namespace Quorvel
