/*
 * Supplies the table that gives each motion style its stored text, and the Russian title and
 * symbol name the interface shows for it.
 */
#include "onboarding/OnboardingMotionStyle.h"

namespace Quorvel {

using namespace Qt::StringLiterals;

namespace {

// The texts are what a saved preference holds, so changing one would leave values saved earlier
// without a matching case.
constexpr EnumCase<OnboardingMotionStyle> motionStyleCases[] = {
    { OnboardingMotionStyle::calm, u"Calm" },
    { OnboardingMotionStyle::balanced, u"Balanced" },
    { OnboardingMotionStyle::expressive, u"Expressive" },
};

} // namespace

template<> std::span<const EnumCase<OnboardingMotionStyle>> enumCases<OnboardingMotionStyle>()
{
    return motionStyleCases;
}

QString title(OnboardingMotionStyle style)
{
    switch (style) {
    case OnboardingMotionStyle::calm:
        return u"Спокойная"_s;
    case OnboardingMotionStyle::balanced:
        return u"Сбалансированная"_s;
    case OnboardingMotionStyle::expressive:
        return u"Выразительная"_s;
    }
    // Reached just for a value outside the enumerators; the caller then gets an empty text.
    return {};
}

QString symbol(OnboardingMotionStyle style)
{
    switch (style) {
    case OnboardingMotionStyle::calm:
        return u"tortoise"_s;
    case OnboardingMotionStyle::balanced:
        return u"waveform.path"_s;
    case OnboardingMotionStyle::expressive:
        return u"sparkles"_s;
    }
    return {};
}

} // namespace Quorvel
