#pragma once

#include "ui/shell/ScreenContext.h"

class QWidget;

namespace Quorvel {

// The page the main window shows until onboarding is complete.
QWidget *makeOnboardingPage(const ScreenContext &context);

} // namespace Quorvel
