#include "ui/onboarding/OnboardingPage.h"

#include "ui/shell/MainShellView.h"

namespace Quorvel {

QWidget *makeOnboardingPage(const ScreenContext &context)
{
    return MainShellView::placeholderOnboarding(context.store, context.preferences);
}

} // namespace Quorvel
