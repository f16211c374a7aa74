/*
 * Builds the connections screen from the library and connection stores held in the context.
 */
#include "ui/screens/ScreenPages.h"

#include "ui/screens/connections/ConnectionsView.h"
#include "ui/shell/ScreenContext.h"

namespace Quorvel {

QWidget *makeConnectionsPage(const ScreenContext &context)
{
    return new ConnectionsView(context.store.library, context.store.connections);
}

} // namespace Quorvel
