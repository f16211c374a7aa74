#pragma once

#include "ui/onboarding/OnboardingStep.h"

#include <QList>

class QComboBox;
class QSlider;

namespace Quorvel {

class OnboardingPressable;
class OnboardingToggleRow;
class Preferences;
class GlobalKeys;
class TokenLabel;

// Step 4: the strategy, sleep and confirmations of the modes to be built (answers of the wizard),
// and the appearance, motion and toolbar preferences, which are written the moment they change.
class BehaviorStep : public OnboardingStep {
    Q_OBJECT
public:
    // keys tells whether the session has the mode keys (taken as working where left out).
    BehaviorStep(OnboardingWizard &wizard, Preferences &preferences, const GlobalKeys *keys = nullptr,
        QWidget *parent = nullptr);
    void refresh() override;

    QComboBox *strategyPicker() const { return m_strategy; }
    QComboBox *sleepPicker() const { return m_sleep; }
    OnboardingToggleRow *routingRow() const { return m_routing; }
    QList<OnboardingPressable *> appearanceChoices() const { return m_appearance; }
    QList<OnboardingPressable *> motionChoices() const { return m_motion; }
    OnboardingToggleRow *toolbarRow() const { return m_toolbar; }
    QWidget *toolbarDetails() const { return m_toolbarDetails; }
    QSlider *opacitySlider() const { return m_opacity; }
    QSlider *scaleSlider() const { return m_scale; }
    TokenLabel *opacityText() const { return m_opacityText; }
    TokenLabel *scaleText() const { return m_scaleText; }
    // Says that the session has no global keys, while it has none.
    QWidget *hotKeysNote() const { return m_hotKeysNote; }

private:
    Preferences &m_preferences;
    QComboBox *m_strategy;
    QComboBox *m_sleep;
    OnboardingToggleRow *m_globalTabs;
    OnboardingToggleRow *m_distractions;
    OnboardingToggleRow *m_routing;
    QList<OnboardingPressable *> m_appearance;
    QList<OnboardingPressable *> m_motion;
    OnboardingToggleRow *m_toolbar;
    QWidget *m_toolbarDetails;
    OnboardingToggleRow *m_compact;
    QSlider *m_opacity;
    QSlider *m_scale;
    TokenLabel *m_opacityText;
    TokenLabel *m_scaleText;
    QWidget *m_hotKeysNote;
};

} // namespace Quorvel
