/*
 * Builds the frame shared by the steps and picks the step for a number. The constructor lays one
 * vertical column without margins, and makeOnboardingStep returns a concrete step already filled
 * from the wizard. A step keeps the wizard by reference, so the wizard must outlive it.
 */
#include "ui/onboarding/OnboardingStep.h"

#include "ui/onboarding/OnboardingBehaviorStep.h"
#include "ui/onboarding/OnboardingProfileSteps.h"
#include "ui/onboarding/OnboardingReviewStep.h"
#include "ui/onboarding/OnboardingWorkspaceStep.h"

#include "onboarding/OnboardingWizard.h"

#include <QAbstractScrollArea>
#include <QGridLayout>
#include <QVBoxLayout>

namespace Quorvel {

OnboardingStep::OnboardingStep(OnboardingWizard &wizard, int spacing, QWidget *parent)
    : QWidget(parent)
    , m_wizard(wizard)
    , m_column(new QVBoxLayout(this))
{
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(spacing);
}

QWidget *OnboardingStep::stage()
{
    // The nearest scroll area above wins; without one, the step is its own stage.
    for (QWidget *up = parentWidget(); up; up = up->parentWidget()) {
        if (auto *area = qobject_cast<QAbstractScrollArea *>(up))
            return area->viewport();
    }
    return this;
}

QGridLayout *OnboardingStep::grid(int columns, int spacing)
{
    auto *layout = new QGridLayout;
    layout->setSpacing(spacing);
    for (int column = 0; column < columns; ++column)
        layout->setColumnStretch(column, 1);
    return layout;
}

OnboardingStep *makeOnboardingStep(
    int step, OnboardingWizard &wizard, Preferences &preferences, const GlobalKeys *keys, QWidget *parent)
{
    OnboardingStep *content = nullptr;
    switch (step) {
    case 0:
        content = new SetupMethodStep(wizard, parent);
        break;
    case 1:
        content = new GoalsStep(wizard, parent);
        break;
    case 2:
        content = new ProfileStep(wizard, parent);
        break;
    case 3:
        content = new WorkspaceStep(wizard, parent);
        break;
    case 4:
        content = new BehaviorStep(wizard, preferences, keys, parent);
        break;
    // Any number outside 0 to 4, negative ones included, gives the review step, so content is
    // never null below.
    default:
        content = new ReviewStep(wizard, parent);
        break;
    }
    // refresh() is virtual, so it waits until the concrete step is fully constructed.
    content->refresh();
    return content;
}

} // namespace Quorvel
