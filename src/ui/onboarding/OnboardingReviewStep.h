#pragma once

#include "ui/onboarding/OnboardingStep.h"

#include <QList>
#include <QUuid>

class QVBoxLayout;

namespace Quorvel {

class NumericText;
class ReviewModeCard;

// Step 5: the configuration as it will be saved: four figures, one card per mode (rename, drop,
// tabs dragged between modes) and what finishing will and will not do. The library kept as it is
// is shown read-only.
class ReviewStep : public OnboardingStep {
    Q_OBJECT
public:
    ReviewStep(OnboardingWizard &wizard, QWidget *parent = nullptr);
    void refresh() override;

    QList<ReviewModeCard *> modeCards() const { return m_cards; }
    QString metricText(int index) const;

private:
    QList<NumericText *> m_metrics;
    QVBoxLayout *m_modes;
    QList<ReviewModeCard *> m_cards;
    QList<QUuid> m_shown;
    class TokenLabel *m_browserLine;
};

} // namespace Quorvel
