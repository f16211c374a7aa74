/*
 * Builds the onboarding view and returns it as a plain QWidget.
 */
#include "ui/onboarding/OnboardingPage.h"

#include "ui/onboarding/OnboardingView.h"

namespace Quorvel {

QWidget *makeOnboardingPage(const ScreenContext &context)
{
    return new OnboardingView(context);
}

} // namespace Quorvel
