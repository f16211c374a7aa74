#pragma once

#include <QSpinBox>

namespace Quorvel {

// A stepper: the value moves only by its step, never past either end and never by typing, so
// minutes stepping by 5 from 0 stop at 55 instead of clamping to 59. Arrow keys, Page keys, the
// wheel and the buttons all step.
class StepSpinBox : public QSpinBox {
    Q_OBJECT

public:
    StepSpinBox(int minimum, int maximum, int step, int value, QWidget *parent = nullptr);

    void stepBy(int steps) override;

protected:
    StepEnabled stepEnabled() const override;
};

} // namespace Quorvel
