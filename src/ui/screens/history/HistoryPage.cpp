#include "ui/screens/ScreenPages.h"

#include "ui/screens/history/HistoryView.h"

namespace Quorvel {

QWidget *makeHistoryPage(const ScreenContext &context)
{
    return new HistoryView(context.app, context.clock);
}

} // namespace Quorvel
