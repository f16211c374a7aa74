#pragma once

#include "storage/Envelope.h"

#include <QString>

namespace Quorvel {

// Where the onboarding wizard keeps its resumable answers and how the file is sealed. Kept beside
// the state key's other users so that the key store can tell whether a sealed draft depends on the
// key before it ever makes a new one.
namespace OnboardingDraftFile {

// "QUORVELDRAFT1", then the AES-GCM box of the draft's JSON.
const Envelope &envelope();
// In the application's folder; no extension.
inline QString fileName()
{
    return QStringLiteral("onboarding-draft-v2");
}

} // namespace OnboardingDraftFile

} // namespace Quorvel
