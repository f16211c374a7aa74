#pragma once

#include "model/Enums.h"

#include <QHashFunctions>

namespace Quorvel {

// The animation character of the whole interface, kept in the preference "motionStyle". Unlike
// the other enumerations its stored texts are capitalised: "Calm", "Balanced", "Expressive".
enum class OnboardingMotionStyle { calm, balanced, expressive };

template<> std::span<const EnumCase<OnboardingMotionStyle>> enumCases<OnboardingMotionStyle>();

QString title(OnboardingMotionStyle style);
QString symbol(OnboardingMotionStyle style);

inline size_t qHash(OnboardingMotionStyle value, size_t seed = 0)
{
    return ::qHash(int(value), seed);
}

} // namespace Quorvel
