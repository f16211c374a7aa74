#pragma once

#include "ui/onboarding/OnboardingStep.h"

#include "onboarding/OnboardingEnums.h"

#include <QList>

#include <optional>
#include <utility>

class QComboBox;
class QGridLayout;
class QSpinBox;

namespace Quorvel {

class OnboardingChoiceCard;
class OnboardingLineEdit;
class OnboardingPressable;

// Step 0: the way the first library is built, the browser to set up first, and the promise that
// nothing changes before the end.
class SetupMethodStep : public OnboardingStep {
    Q_OBJECT
public:
    SetupMethodStep(OnboardingWizard &wizard, QWidget *parent = nullptr);
    void refresh() override;
    OnboardingChoiceCard *methodCard(OnboardingPath path) const;
    QList<OnboardingPressable *> browserTiles() const { return m_tiles; }

private:
    QGridLayout *m_methods;
    QList<std::pair<OnboardingPath, OnboardingChoiceCard *>> m_cards;
    QGridLayout *m_browserGrid;
    QList<OnboardingPressable *> m_tiles;
};

// Step 1: the goals, any number of them.
class GoalsStep : public OnboardingStep {
    Q_OBJECT
public:
    GoalsStep(OnboardingWizard &wizard, QWidget *parent = nullptr);
    void refresh() override;
    QList<std::pair<OnboardingGoal, OnboardingChoiceCard *>> cards() const { return m_cards; }

private:
    QList<std::pair<OnboardingGoal, OnboardingChoiceCard *>> m_cards;
};

// Step 2: role, specialisation, the free names, the working day and the monitors.
class ProfileStep : public OnboardingStep {
    Q_OBJECT
public:
    ProfileStep(OnboardingWizard &wizard, QWidget *parent = nullptr);
    void refresh() override;
    OnboardingChoiceCard *roleCard(ProfessionalRole role) const;
    QWidget *roleNameField() const { return m_roleNameField; }
    OnboardingLineEdit *roleNameEdit() const { return m_roleName; }
    QWidget *specializationBlock() const { return m_specializationBlock; }

private:
    QList<std::pair<ProfessionalRole, OnboardingChoiceCard *>> m_roles;
    QWidget *m_specializationBlock;
    QGridLayout *m_specializations;
    std::optional<ProfessionalRole> m_specializationRole;
    QList<std::pair<QString, OnboardingChoiceCard *>> m_specializationCards;
    OnboardingLineEdit *m_roleName;
    QWidget *m_roleNameField;
    OnboardingLineEdit *m_specializationName;
    QComboBox *m_workday;
    QSpinBox *m_monitors;
    bool m_showing = false;
};

} // namespace Quorvel
