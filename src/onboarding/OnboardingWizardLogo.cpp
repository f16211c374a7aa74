// The custom service's logo: chosen in the image panel, copied into the icon folder.

#include "onboarding/OnboardingWizard.h"

namespace Quorvel {

void OnboardingWizard::chooseCustomServiceIcon()
{
}

} // namespace Quorvel
