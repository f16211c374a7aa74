/*
 * Builds the drafts' envelope on first use and shares that one instance.
 */
#include "storage/OnboardingDraftFile.h"

namespace Quorvel::OnboardingDraftFile {

const Envelope &envelope()
{
    static const Envelope sealed(QByteArrayLiteral("QUORVELDRAFT1"));
    return sealed;
}

} // namespace Quorvel::OnboardingDraftFile
