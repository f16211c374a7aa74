#pragma once

#include "model/Enums.h"
#include "onboarding/OnboardingMotionStyle.h"

#include <QHashFunctions>

namespace Quorvel {

// The wizard's answers. Each stores and reads its case name exactly (enumText / enumFromText);
// allCases gives the order in which the wizard shows one card per case.

enum class ProfessionalRole { developer, designer, product, marketing, analyst, student, creator, founder, other };
enum class OnboardingGoal { organize, restore, memory, focus, routing, projects, globalTabs, cleanExit };
// How the first library is made. Shown with texts of the setup step's own, so it carries none.
enum class OnboardingPath { automatic, chooseWindows, manual, keepExisting };
enum class WorkspaceStructure { activity, projects, clients, minimal };
enum class OnboardingConfigurationDepth { minimal, balanced, expanded };
// What a catalog service is for; decides which generated mode receives its tab. Never stored.
enum class OnboardingServiceBucket { primary, planning, reference, communication, analytics, personal };

template<> std::span<const EnumCase<ProfessionalRole>> enumCases<ProfessionalRole>();
template<> std::span<const EnumCase<OnboardingGoal>> enumCases<OnboardingGoal>();
template<> std::span<const EnumCase<OnboardingPath>> enumCases<OnboardingPath>();
template<> std::span<const EnumCase<WorkspaceStructure>> enumCases<WorkspaceStructure>();
template<> std::span<const EnumCase<OnboardingConfigurationDepth>> enumCases<OnboardingConfigurationDepth>();
template<> std::span<const EnumCase<OnboardingServiceBucket>> enumCases<OnboardingServiceBucket>();

// The texts every screen shows for a value; role titles and symbols also name generated modes.
QString title(ProfessionalRole role);
QString detail(ProfessionalRole role);
QString symbol(ProfessionalRole role);
QString title(OnboardingGoal goal);
QString detail(OnboardingGoal goal);
QString symbol(OnboardingGoal goal);
QString title(WorkspaceStructure structure);
QString detail(WorkspaceStructure structure);
QString symbol(WorkspaceStructure structure);
QString title(OnboardingConfigurationDepth depth);
QString detail(OnboardingConfigurationDepth depth);

inline size_t qHash(ProfessionalRole value, size_t seed = 0)
{
    return ::qHash(int(value), seed);
}
inline size_t qHash(OnboardingGoal value, size_t seed = 0)
{
    return ::qHash(int(value), seed);
}
inline size_t qHash(OnboardingPath value, size_t seed = 0)
{
    return ::qHash(int(value), seed);
}
inline size_t qHash(WorkspaceStructure value, size_t seed = 0)
{
    return ::qHash(int(value), seed);
}
inline size_t qHash(OnboardingConfigurationDepth value, size_t seed = 0)
{
    return ::qHash(int(value), seed);
}
inline size_t qHash(OnboardingServiceBucket value, size_t seed = 0)
{
    return ::qHash(int(value), seed);
}

} // namespace Quorvel
