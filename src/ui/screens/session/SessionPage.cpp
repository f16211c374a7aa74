/*
 * Builds the session screen; unlike the modes page, it needs the store alone.
 */
#include "ui/screens/ScreenPages.h"

#include "ui/screens/session/SessionView.h"
#include "ui/shell/ScreenContext.h"

namespace Quorvel {

QWidget *makeSessionPage(const ScreenContext &context)
{
    return new SessionView(context.store);
}

} // namespace Quorvel
