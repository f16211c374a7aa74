/*
 * Builds the inbox view and hands it back as a QWidget.
 */
#include "ui/screens/ScreenPages.h"

#include "ui/screens/inbox/InboxView.h"

namespace Quorvel {

QWidget *makeInboxPage(const ScreenContext &context)
{
    return new InboxView(context);
}

} // namespace Quorvel
