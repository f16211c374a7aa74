#include "ui/screens/ScreenPages.h"

#include "ui/shell/FeaturePage.h"

namespace Quorvel {

QWidget *makeHomePage(const ScreenContext &)
{
    return new FeaturePage(title(AppDestination::home), QString());
}

} // namespace Quorvel
