/*
 * Builds the automations page from the context's library, automation engine and idle-time source.
 */
#include "ui/screens/ScreenPages.h"

#include "ui/screens/automations/AutomationsView.h"

namespace Quorvel {

QWidget *makeAutomationsPage(const ScreenContext &context)
{
    return new AutomationsView(context.store.library, context.store.automations, context.idleTime);
}

} // namespace Quorvel
