#pragma once

#include "ui/shell/ScreenContext.h"

class QWidget;

namespace Quorvel {

// A new settings window, top-level and deleted when closed.
QWidget *makeSettingsWindow(const ScreenContext &context);

} // namespace Quorvel
