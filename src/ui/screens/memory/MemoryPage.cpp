/*
 * Builds the memory screen from the context's store, leaving the power root at its default.
 */
#include "ui/screens/ScreenPages.h"

#include "ui/screens/memory/MemoryView.h"
#include "ui/shell/ScreenContext.h"

namespace Quorvel {

QWidget *makeMemoryPage(const ScreenContext &context)
{
    return new MemoryView(context.store);
}

} // namespace Quorvel
