#pragma once

#include <QWidget>

class QGridLayout;
class QVBoxLayout;

namespace Quorvel {

class GlobalKeys;
class OnboardingWizard;
class Preferences;

// One step's content. It builds its controls once and shows the wizard's answers again on every
// change of the wizard, without writing anything back while it does.
class OnboardingStep : public QWidget {
    Q_OBJECT
public:
    OnboardingStep(OnboardingWizard &wizard, int spacing, QWidget *parent = nullptr);

    // Shows the answers as they are now.
    virtual void refresh() = 0;

protected:
    QVBoxLayout *column() const { return m_column; }
    OnboardingWizard &wizard() const { return m_wizard; }
    // Where a change inside the step plays: the area that shows the step, which keeps its size
    // while the step grows or shrinks.
    QWidget *stage();
    // Columns of equal width, for the card grids.
    static QGridLayout *grid(int columns, int spacing);

private:
    OnboardingWizard &m_wizard;
    QVBoxLayout *m_column;
};

// The content of a step, by number.
OnboardingStep *makeOnboardingStep(
    int step, OnboardingWizard &wizard, Preferences &preferences, const GlobalKeys *keys, QWidget *parent);

} // namespace Quorvel
