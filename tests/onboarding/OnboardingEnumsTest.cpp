/*
 * Checks how the wizard's enum cases turn into stored texts and back, and into the titles, symbols
 * and details put on screen. `enumText` gives the text of a case, and `enumFromText` answers
 * nullopt when the text given is not exactly that of a case. The three tests call these free
 * functions directly and share no state, so their order does not matter.
 */
#include "onboarding/OnboardingEnums.h"

#include <gtest/gtest.h>

using namespace Quorvel;

TEST(OnboardingEnums, MotionStylesStoreCapitalisedTextsAndNothingElseReads)
{
    EXPECT_EQ(enumText(OnboardingMotionStyle::balanced), QStringLiteral("Balanced"));
    EXPECT_EQ(enumFromText<OnboardingMotionStyle>(u"Expressive"), OnboardingMotionStyle::expressive);
    // Reading is by exact text: a lower-case first letter here, or the trailing space in the next
    // check, gives nullopt and not the nearest case.
    EXPECT_EQ(enumFromText<OnboardingMotionStyle>(u"balanced"), std::nullopt);
    EXPECT_EQ(enumFromText<OnboardingMotionStyle>(u"Calm "), std::nullopt);
    EXPECT_EQ(title(OnboardingMotionStyle::calm), QStringLiteral("Спокойная"));
    EXPECT_EQ(symbol(OnboardingMotionStyle::expressive), QStringLiteral("sparkles"));
}

TEST(OnboardingEnums, CasesComeInDeclarationOrderAndReadBackExactly)
{
    EXPECT_EQ(allCases<ProfessionalRole>().size(), 9);
    EXPECT_EQ(allCases<OnboardingGoal>().size(), 8);
    // Index 6 is the seventh of the eight goals; a goal moved across this place in the declaration
    // fails here even though its text still reads back.
    EXPECT_EQ(allCases<OnboardingGoal>().at(6), OnboardingGoal::globalTabs);
    EXPECT_EQ(enumText(OnboardingGoal::globalTabs), QStringLiteral("globalTabs"));
    EXPECT_EQ(enumFromText<OnboardingPath>(u"chooseWindows"), OnboardingPath::chooseWindows);
    EXPECT_EQ(enumFromText<OnboardingPath>(u"choosewindows"), std::nullopt);
    EXPECT_EQ(enumFromText<WorkspaceStructure>(u"clients"), WorkspaceStructure::clients);
    EXPECT_EQ(enumFromText<OnboardingConfigurationDepth>(u"expanded"), OnboardingConfigurationDepth::expanded);
}

TEST(OnboardingEnums, DisplayTextsBelongToTheirOwnCase)
{
    // The last case of each table: an off-by-one row shift shows here first.
    EXPECT_EQ(title(ProfessionalRole::other), QStringLiteral("Другая роль"));
    EXPECT_EQ(symbol(ProfessionalRole::other), QStringLiteral("slider.horizontal.3"));
    EXPECT_EQ(title(OnboardingGoal::cleanExit), QStringLiteral("Закрывать временное после завершения"));
    EXPECT_EQ(symbol(OnboardingGoal::cleanExit), QStringLiteral("sparkles"));
    EXPECT_EQ(detail(WorkspaceStructure::minimal), QStringLiteral("Самая простая система из двух режимов."));
    EXPECT_EQ(detail(OnboardingConfigurationDepth::minimal), QStringLiteral("2–3 режима, минимум правил"));
    EXPECT_EQ(title(ProfessionalRole::product), QStringLiteral("Продакт / менеджер"));
}
