/*
 * Makes the home page, a HomeView built on the given context.
 */
#include "ui/screens/ScreenPages.h"

#include "ui/screens/home/HomeView.h"

namespace Quorvel {

QWidget *makeHomePage(const ScreenContext &context)
{
    return new HomeView(context);
}

} // namespace Quorvel
