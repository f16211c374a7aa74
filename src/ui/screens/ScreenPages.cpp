/*
 * Maps each destination to its page builder through one factory the shell can call whenever it
 * needs a screen; nothing built is cached or kept here.
 */
#include "ui/screens/ScreenPages.h"

namespace Quorvel {

MainShellView::PageFactory screenPages(const ScreenContext &context)
{
    // The context is captured by value because the returned factory outlives this call and its
    // reference parameter.
    return [context](AppDestination destination) -> QWidget * {
        switch (destination) {
        case AppDestination::home:
            return makeHomePage(context);
        case AppDestination::modes:
            return makeModesPage(context);
        case AppDestination::session:
            return makeSessionPage(context);
        case AppDestination::inbox:
            return makeInboxPage(context);
        case AppDestination::history:
            return makeHistoryPage(context);
        case AppDestination::automations:
            return makeAutomationsPage(context);
        case AppDestination::focus:
            return makeFocusPage(context);
        case AppDestination::memory:
            return makeMemoryPage(context);
        case AppDestination::connections:
            return makeConnectionsPage(context);
        }
        // Reached just for a value outside the cases above, so home is the fallback.
        return makeHomePage(context);
    };
}

} // namespace Quorvel
