/*
 * Restricts a spin box to whole steps: stepBy() refuses a move that would leave the range, and
 * stepEnabled() applies the same limits to a single step.
 */
#include "ui/screens/automations/StepSpinBox.h"

#include <QLineEdit>

namespace Quorvel {

StepSpinBox::StepSpinBox(int minimum, int maximum, int step, int value, QWidget *parent)
    : QSpinBox(parent)
{
    setRange(minimum, maximum);
    setSingleStep(step);
    setValue(value);
    setAccelerated(false);
    setKeyboardTracking(false);
    // Typing would let a value between the steps in.
    lineEdit()->setReadOnly(true);
    lineEdit()->setFocusPolicy(Qt::NoFocus);
    setFocusPolicy(Qt::StrongFocus);
}

void StepSpinBox::stepBy(int steps)
{
    // Counted in 64 bits so that a large step cannot overflow. A move is taken whole or not at
    // all: in 0 to 59 by 5, ten steps from 30 would reach 80, so the value stays 30.
    const qint64 next = qint64(value()) + qint64(steps) * singleStep();
    if (next < minimum() || next > maximum())
        return;
    setValue(int(next));
}

QAbstractSpinBox::StepEnabled StepSpinBox::stepEnabled() const
{
    StepEnabled enabled = StepNone;
    if (qint64(value()) + singleStep() <= maximum())
        enabled |= StepUpEnabled;
    if (qint64(value()) - singleStep() >= minimum())
        enabled |= StepDownEnabled;
    return enabled;
}

} // namespace Quorvel
