#pragma once

#include "model/Records.h"

#include <QString>

namespace Quorvel {

// What onboarding must have stored, as one text: the selected browser, the active mode, each mode
// (identifier, name, strategy, tabs by identifier, normalised address and role) and each rule
// (identifier, trigger, target, domain). Two libraries with equal fingerprints hold the same
// configuration; symbols, goals, policies and the other fields take no part.
QString onboardingConfigurationFingerprint(const PersistedState &state);

} // namespace Quorvel
