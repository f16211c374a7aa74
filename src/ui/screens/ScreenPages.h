#pragma once

#include "ui/shell/MainShellView.h"
#include "ui/shell/ScreenContext.h"

class QWidget;

namespace Quorvel {

// The main window's pages: each visit to a destination builds its screen anew.
MainShellView::PageFactory screenPages(const ScreenContext &context);

// One builder per destination, each in its screen's folder.
QWidget *makeHomePage(const ScreenContext &context);
QWidget *makeModesPage(const ScreenContext &context);
QWidget *makeSessionPage(const ScreenContext &context);
QWidget *makeInboxPage(const ScreenContext &context);
QWidget *makeHistoryPage(const ScreenContext &context);
QWidget *makeAutomationsPage(const ScreenContext &context);
QWidget *makeFocusPage(const ScreenContext &context);
QWidget *makeMemoryPage(const ScreenContext &context);
QWidget *makeConnectionsPage(const ScreenContext &context);

} // namespace Quorvel
