#pragma once

#include "platform/Preferences.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

class QAbstractButton;
class QButtonGroup;
class QComboBox;
class QSlider;
class QSpinBox;

namespace Quorvel {

// An integer slider over a range of doubles: position i stands for minimum + i·step. Values are
// worked out from i as decimals (0.12 + 16·0.02 is 0.44, not 0.44000000000000006), never by adding
// steps up, so every position writes the same double however the slider got there.
class SliderScale {
public:
    // maximum is reached by the last whole step; a continuous slider takes a fine step (0.001).
    SliderScale(double minimum, double maximum, double step);

    double minimum() const { return m_minimum; }
    double maximum() const { return valueAt(lastPosition()); }
    double step() const { return m_step; }
    int lastPosition() const { return m_lastPosition; }

    // The double nearest to the decimal minimum + position·step; position is clamped to the range.
    double valueAt(int position) const;
    // The nearest position; a value outside the range (or not finite) sits at the nearer end.
    int positionFor(double value) const;

private:
    double m_minimum;
    double m_step;
    int m_lastPosition;
    // The range in whole units of 10^-m_decimals: exact integers, so no rounding creeps in.
    qint64 m_minimumUnits;
    qint64 m_stepUnits;
    double m_scale;
};

// The whole part of value, truncated toward zero after a nudge of 1e-9 away from zero, so that a
// product such as 1.15 × 100 = 114.99999999999999 counts as the 115 it stands for while 99.9 stays
// 99. Nothing for a value that is not finite or lies beyond the 64-bit integer range.
std::optional<qint64> truncatedWholeNumber(double value);

// A stored fraction as a percentage label: 0.96 → "96%", 1.15 → "115%", 0.999 → "99%"; "—" when
// the hundredfold has no whole number (see truncatedWholeNumber).
QString percentLabel(double value);

// One entry of a picker: the text it shows and the value it stores.
template<typename T> struct PreferenceChoice {
    QString label;
    T value;
};

// Binds one control to one preference key. The control shows the stored value when bound and
// again whenever the key changes through the same Preferences object; loading blocks the
// control's signals, so neither loading nor the control's own set-up writes anything. Only the
// user's own gestures write: clicked (switches, check boxes, buttons of a group), activated
// (pickers) and actionTriggered (sliders). A stored value that matches no choice shows no choice
// and stays as it is until the user picks one; a slider shows an out-of-range value at the nearer
// end and writes nothing until it is moved.
//
// The binding is a child of the control and ends with it. onShown, when given, is called with
// the stored value after every load (the first one, each reload and each write by the user), for
// labels that show the value beside the control.
class PreferenceBinding : public QObject {
    Q_OBJECT

public:
    static PreferenceBinding *bindSwitch(QAbstractButton *button, Preferences &preferences,
        const PreferenceKey<bool> &key, std::function<void(bool)> onShown = {});

    // The box gets the choices' labels as its items, in order.
    static PreferenceBinding *bindComboBox(QComboBox *box, Preferences &preferences, const PreferenceKey<qint64> &key,
        const QList<PreferenceChoice<qint64>> &choices, std::function<void(qint64)> onShown = {});
    static PreferenceBinding *bindComboBox(QComboBox *box, Preferences &preferences,
        const PreferenceKey<QStringView> &key, const QList<PreferenceChoice<QString>> &choices,
        std::function<void(const QString &)> onShown = {});

    // Each button of the group (checkable; added here) stores its value when clicked; the
    // group is exclusive, and shows no button checked for a value none of them has.
    static PreferenceBinding *bindButtonGroup(QButtonGroup *group, Preferences &preferences,
        const PreferenceKey<QStringView> &key, const QList<std::pair<QAbstractButton *, QString>> &buttons,
        std::function<void(const QString &)> onShown = {});

    // The slider's range becomes 0 … scale.lastPosition(); each user step writes valueAt(position).
    static PreferenceBinding *bindSlider(QSlider *slider, Preferences &preferences, const PreferenceKey<double> &key,
        const SliderScale &scale, std::function<void(double)> onShown = {});

    // The spin box keeps the range it was given; a stored value outside it shows clamped and stays
    // stored until the user steps. Set the range before binding: a later setRange that clamps the
    // shown value counts as a change.
    static PreferenceBinding *bindStepper(QSpinBox *stepper, Preferences &preferences, const PreferenceKey<qint64> &key,
        std::function<void(qint64)> onShown = {});

    QString key() const { return m_key; }
    // Shows the stored value again (done by itself when the key changes through Preferences).
    void reload();

private:
    PreferenceBinding(QObject *control, Preferences &preferences, const QString &key);
    void follow();

    QPointer<Preferences> m_preferences;
    QString m_key;
    std::function<void()> m_load;
};

} // namespace Quorvel
