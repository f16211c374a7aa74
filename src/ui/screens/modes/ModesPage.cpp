/*
 * Builds the modes screen from the store, global keys and shortcut registration in the context.
 */
#include "ui/screens/ScreenPages.h"

#include "ui/screens/modes/ModesView.h"

namespace Quorvel {

QWidget *makeModesPage(const ScreenContext &context)
{
    return new ModesView(context.store, context.globalKeys, context.shortcutRegistration);
}

} // namespace Quorvel
