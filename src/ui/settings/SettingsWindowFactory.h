#pragma once

#include "ui/shell/ScreenContext.h"

class QWidget;

namespace Quorvel {

class AppStore;

// A new settings window, deleted when closed. Given the window it is opened from, it is a window of
// its own that the desktop keeps above that one.
QWidget *makeSettingsWindow(AppStore &store, const ScreenContext &context, QWidget *transientFor = nullptr);

} // namespace Quorvel
