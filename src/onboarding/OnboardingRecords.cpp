#include "onboarding/OnboardingRecords.h"

namespace Quorvel {

size_t qHash(const RoleSpecialization &value, size_t seed)
{
    return qHashMulti(seed, value.id, value.role, value.title, value.detail);
}

size_t qHash(const OnboardingService &value, size_t seed)
{
    // The roles are a set: equal sets must hash alike whatever order they iterate in.
    return qHashMulti(seed, value.id, value.title, value.url, value.symbol, value.bucket,
        qHashRangeCommutative(value.roles.begin(), value.roles.end()), value.isSuggestedGlobal);
}

} // namespace Quorvel
