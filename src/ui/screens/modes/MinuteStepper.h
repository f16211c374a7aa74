#pragma once

#include "ui/screens/modes/ModeDraftRules.h"

#include <QWidget>

#include <functional>

namespace Quorvel {

class QuorvelButton;
class TokenLabel;

// A label and − and + buttons for a number of minutes. Unlike a spin box it never changes the
// value on its own: a stored value outside the range stays as it is until a press steps it (and
// clamps it then), and only presses emit stepped().
class MinuteStepper : public QWidget {
    Q_OBJECT

public:
    using Label = std::function<QString(qint64)>;

    MinuteStepper(const ModeDraftRules::MinuteRange &range, Label label, QWidget *parent = nullptr);

    qint64 value() const { return m_value; }
    void setValue(qint64 value);
    QuorvelButton *downButton() const { return m_down; }
    QuorvelButton *upButton() const { return m_up; }
    QString text() const;

Q_SIGNALS:
    void stepped(qint64 value);

private:
    void step(bool up);
    void refresh();

    ModeDraftRules::MinuteRange m_range;
    Label m_label;
    qint64 m_value = 0;
    TokenLabel *m_text;
    QuorvelButton *m_down;
    QuorvelButton *m_up;
};

} // namespace Quorvel
