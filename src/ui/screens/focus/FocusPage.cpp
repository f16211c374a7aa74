/*
 * Builds the focus screen on the context's stores; the caller must parent the result.
 */
#include "ui/screens/ScreenPages.h"

#include "ui/screens/focus/FocusView.h"
#include "ui/shell/ScreenContext.h"

namespace Quorvel {

QWidget *makeFocusPage(const ScreenContext &context)
{
    return new FocusView(context.store.library, context.store.focus);
}

} // namespace Quorvel
