/*
 * Builds the history screen on the context's stores and clock; the caller must parent it.
 */
#include "ui/screens/ScreenPages.h"

#include "ui/screens/history/HistoryView.h"

namespace Quorvel {

QWidget *makeHistoryPage(const ScreenContext &context)
{
    return new HistoryView(context.store.library, context.store.inbox, context.store.switcher, context.clock);
}

} // namespace Quorvel
