#pragma once

#include "onboarding/OnboardingRecords.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace Quorvel {

// The fixed knowledge the wizard offers: 22 specialisations and 46 web services, each tagged with
// the roles it suits, its purpose and whether it is a communication tool kept open across modes.
// The lists are built once, on first use from any thread, and never change.
namespace OnboardingCatalog {

const QList<RoleSpecialization> &specializations();
const QList<OnboardingService> &services();

// The role's specialisations in table order; none for other.
QList<RoleSpecialization> specializations(ProfessionalRole role);
// The services offered to the role, in catalog order.
QList<OnboardingService> services(ProfessionalRole role);

// The services ticked in advance: the first six offered, the first two suggested-global ones, and
// the specialisation's extras (matched as exact text), keeping only what the role is offered.
QSet<QString> defaultServiceIDs(ProfessionalRole role, const std::optional<QString> &specializationID);

} // namespace OnboardingCatalog

} // namespace Quorvel
