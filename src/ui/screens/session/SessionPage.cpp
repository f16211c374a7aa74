#include "ui/screens/ScreenPages.h"

#include "ui/shell/FeaturePage.h"

namespace Quorvel {

QWidget *makeSessionPage(const ScreenContext &)
{
    return new FeaturePage(title(AppDestination::session), QString());
}

} // namespace Quorvel
