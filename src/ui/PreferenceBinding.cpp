/*
 * Ties Qt controls to stored preferences in both directions. Each bind function creates a binding,
 * gives it a load closure that shows the stored value with signals blocked, connects the user's
 * gesture to a write, and calls follow() last. A write that changes the preference comes back
 * through Preferences::valueChanged, which runs the load closure again and so also informs
 * onShown. SliderScale does the arithmetic between slider positions and doubles, and the number
 * helpers produce percentage labels.
 */
#include "ui/PreferenceBinding.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>

#include <algorithm>
#include <cmath>

namespace Quorvel {

namespace {

// The fewest decimals (up to 9) in which every one of the numbers is written exactly enough.
int decimalsOf(std::initializer_list<double> numbers)
{
    // For 0.12, 1 and 0.02 the scales 1 and 10 leave fractions, while 100 gives 12, 100 and 2, so
    // the answer is 2. The tolerance absorbs binary noise such as 1.15 × 100 = 114.99999999999999.
    for (int decimals = 0; decimals < 9; ++decimals) {
        const double scale = std::pow(10.0, decimals);
        const bool whole = std::all_of(numbers.begin(), numbers.end(), [scale](double number) {
            const double scaled = number * scale;
            return std::abs(scaled - std::round(scaled)) < 1e-6;
        });
        if (whole)
            return decimals;
    }
    return 9;
}

// 2^63: the first double past the 64-bit integer range, on either side once negated.
constexpr double integerLimit = 9223372036854775808.0;

} // namespace

SliderScale::SliderScale(double minimum, double maximum, double step)
    : m_minimum(minimum)
    , m_step(step)
{
    const int decimals = decimalsOf({ minimum, maximum, step });
    m_scale = std::pow(10.0, decimals);
    m_minimumUnits = std::llround(minimum * m_scale);
    // A step that rounds to no units counts as one, which keeps the division below from dividing
    // by zero.
    m_stepUnits = std::max<qint64>(1, std::llround(step * m_scale));
    const qint64 maximumUnits = std::llround(maximum * m_scale);
    // A maximum below the minimum leaves the single position 0, so the clamps to this range stay
    // valid.
    m_lastPosition = int(std::max<qint64>(0, (maximumUnits - m_minimumUnits) / m_stepUnits));
}

double SliderScale::valueAt(int position) const
{
    // Widened to 64 bits before the multiplication below. With the range 0.12 to 1 by 0.02,
    // position 16 gives (12 + 16 · 2) / 100 = 0.44.
    const qint64 clamped = std::clamp(position, 0, m_lastPosition);
    // Both operands are exact, so the one rounding of the division lands on the nearest double.
    return double(m_minimumUnits + clamped * m_stepUnits) / m_scale;
}

int SliderScale::positionFor(double value) const
{
    // NaN compares false with both bounds, so it would pass through the clamp and reach the
    // integer conversion; infinities are caught by the clamp.
    if (std::isnan(value))
        return 0;
    // Clamped while still a double: a stored 1e300 must not reach an integer cast.
    const double steps = std::clamp((value - m_minimum) / m_step, 0.0, double(m_lastPosition));
    // Rounds to the nearest step: on the scale from 0.12 by 0.02, a value of 0.445 is 16.25 steps
    // and sits at position 16.
    return int(std::lround(steps));
}

std::optional<qint64> truncatedWholeNumber(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    const double whole = std::trunc(value >= 0 ? value + 1e-9 : value - 1e-9);
    // The two bounds differ on purpose: −2^63 itself fits in qint64, +2^63 does not.
    if (whole < -integerLimit || whole >= integerLimit)
        return std::nullopt;
    return qint64(whole);
}

QString percentLabel(double value)
{
    const std::optional<qint64> percent = truncatedWholeNumber(value * 100.0);
    return percent ? QString::number(*percent) + QLatin1Char('%') : QStringLiteral("—");
}

PreferenceBinding::PreferenceBinding(QObject *control, Preferences &preferences, const QString &key)
    : QObject(control)
    , m_preferences(&preferences)
    , m_key(key)
{
}

// The preferences may be destroyed before the control, which clears the QPointer. Load closures
// rely on this check and use m_preferences without one of their own, so they should be run only
// from here.
void PreferenceBinding::reload()
{
    if (m_preferences && m_load)
        m_load();
}

// Must come after m_load is set and the control is set up, because it ends with the first load.
// With the binding as context, the connection ends when the binding does.
void PreferenceBinding::follow()
{
    connect(m_preferences, &Preferences::valueChanged, this, [this](const QString &changed) {
        if (changed == m_key)
            reload();
    });
    reload();
}

PreferenceBinding *PreferenceBinding::bindSwitch(QAbstractButton *button, Preferences &preferences,
    const PreferenceKey<bool> &key, std::function<void(bool)> onShown)
{
    auto *binding = new PreferenceBinding(button, preferences, key.key());
    button->setCheckable(true);
    // The closure is stored in the binding itself, so the raw binding pointer cannot outlive its
    // target; the key and onShown are held as copies.
    binding->m_load = [binding, button, key, onShown] {
        const bool value = binding->m_preferences->value(key);
        {
            const QSignalBlocker blocker(button);
            button->setChecked(value);
        }
        // Called after the blocker's scope has ended, so the callback finds the control's signals
        // working again.
        if (onShown)
            onShown(value);
    };
    connect(button, &QAbstractButton::clicked, binding, [binding, key](bool checked) {
        if (binding->m_preferences)
            binding->m_preferences->setValue(key, checked);
    });
    binding->follow();
    return binding;
}

namespace {

// The first match wins; −1 for no match is also the index with which a combo box shows no current
// item.
template<typename T> int indexOfChoice(const QList<PreferenceChoice<T>> &choices, const T &value)
{
    for (qsizetype index = 0; index < choices.size(); ++index) {
        if (choices.at(index).value == value)
            return int(index);
    }
    return -1;
}

template<typename T> void fill(QComboBox *box, const QList<PreferenceChoice<T>> &choices)
{
    // addItem makes the first item current and announces it: not a choice of the user's.
    const QSignalBlocker blocker(box);
    box->clear();
    for (const PreferenceChoice<T> &choice : choices)
        box->addItem(choice.label);
}

} // namespace

PreferenceBinding *PreferenceBinding::bindComboBox(QComboBox *box, Preferences &preferences,
    const PreferenceKey<qint64> &key, const QList<PreferenceChoice<qint64>> &choices,
    std::function<void(qint64)> onShown)
{
    auto *binding = new PreferenceBinding(box, preferences, key.key());
    // Filled before the first load, which selects by index: an item's row must equal its place in
    // choices.
    fill(box, choices);
    binding->m_load = [binding, box, key, choices, onShown] {
        const qint64 value = binding->m_preferences->value(key);
        {
            const QSignalBlocker blocker(box);
            box->setCurrentIndex(indexOfChoice(choices, value));
        }
        if (onShown)
            onShown(value);
    };
    connect(box, &QComboBox::activated, binding, [binding, key, choices](int index) {
        // The index is checked against choices rather than the box, so a row added to the box
        // later on writes nothing.
        if (binding->m_preferences && index >= 0 && index < choices.size())
            binding->m_preferences->setValue(key, choices.at(index).value);
    });
    binding->follow();
    return binding;
}

// Works as the overload for integers does. The key is typed by QStringView, but values are read
// and compared as QString, and both closures keep their own copy of the choices.
PreferenceBinding *PreferenceBinding::bindComboBox(QComboBox *box, Preferences &preferences,
    const PreferenceKey<QStringView> &key, const QList<PreferenceChoice<QString>> &choices,
    std::function<void(const QString &)> onShown)
{
    auto *binding = new PreferenceBinding(box, preferences, key.key());
    fill(box, choices);
    binding->m_load = [binding, box, key, choices, onShown] {
        const QString value = binding->m_preferences->value(key);
        {
            const QSignalBlocker blocker(box);
            box->setCurrentIndex(indexOfChoice(choices, value));
        }
        if (onShown)
            onShown(value);
    };
    connect(box, &QComboBox::activated, binding, [binding, key, choices](int index) {
        if (binding->m_preferences && index >= 0 && index < choices.size())
            binding->m_preferences->setValue(key, choices.at(index).value);
    });
    binding->follow();
    return binding;
}

PreferenceBinding *PreferenceBinding::bindButtonGroup(QButtonGroup *group, Preferences &preferences,
    const PreferenceKey<QStringView> &key, const QList<std::pair<QAbstractButton *, QString>> &buttons,
    std::function<void(const QString &)> onShown)
{
    auto *binding = new PreferenceBinding(group, preferences, key.key());
    for (const auto &[button, value] : buttons) {
        button->setCheckable(true);
        // A button already placed in this group, for example by the form that built it, is not
        // added a second time.
        if (!group->buttons().contains(button))
            group->addButton(button);
    }
    binding->m_load = [binding, group, key, buttons, onShown] {
        const QString value = binding->m_preferences->value(key);
        {
            // The group announces toggles of its buttons through signals of its own, so it is
            // blocked here as well as each button in the loop.
            const QSignalBlocker groupBlocker(group);
            // An exclusive group keeps one button checked; unchecking them all needs it lifted.
            group->setExclusive(false);
            for (const auto &[button, buttonValue] : buttons) {
                const QSignalBlocker blocker(button);
                button->setChecked(buttonValue == value);
            }
            // Restored only after every button has its state. Turned on earlier, it would stop the
            // last checked button from being unchecked for a value that none of them has.
            group->setExclusive(true);
        }
        if (onShown)
            onShown(value);
    };
    for (const auto &[button, value] : buttons) {
        // The init-capture gives each closure its own copy of the string; the structured binding
        // only refers to an element of the list.
        connect(button, &QAbstractButton::clicked, binding, [binding, key, value = value] {
            if (binding->m_preferences)
                binding->m_preferences->setValue(key, value);
        });
    }
    binding->follow();
    return binding;
}

PreferenceBinding *PreferenceBinding::bindSlider(QSlider *slider, Preferences &preferences,
    const PreferenceKey<double> &key, const SliderScale &scale, std::function<void(double)> onShown)
{
    auto *binding = new PreferenceBinding(slider, preferences, key.key());
    {
        // Narrowing the range can move the slider's current value, which would otherwise be
        // announced to other listeners.
        const QSignalBlocker blocker(slider);
        slider->setRange(0, scale.lastPosition());
        slider->setSingleStep(1);
        // A page is a tenth of the range: 4 positions when the last is 44. With fewer than 10 the
        // division gives 0, so one position is the least.
        slider->setPageStep(std::max(1, scale.lastPosition() / 10));
    }
    binding->m_load = [binding, slider, key, scale, onShown] {
        const double value = binding->m_preferences->value(key);
        {
            const QSignalBlocker blocker(slider);
            slider->setValue(scale.positionFor(value));
        }
        // Receives the stored value, not the one at the slider's position: a stored 0.445 may show
        // at the position of 0.44, yet the label gets 0.445.
        if (onShown)
            onShown(value);
    };
    // Keys, clicks on the groove, the wheel and each step of a drag all arrive as an action, with
    // the slider already at the position the action leads to and its value still the old one. An
    // action that goes nowhere (Left at the start) changes nothing, so it writes nothing: an
    // out-of-range value shown at that end stays stored.
    connect(slider, &QSlider::actionTriggered, binding, [binding, slider, key, scale](int) {
        if (binding->m_preferences && slider->sliderPosition() != slider->value())
            binding->m_preferences->setValue(key, scale.valueAt(slider->sliderPosition()));
    });
    binding->follow();
    return binding;
}

PreferenceBinding *PreferenceBinding::bindStepper(
    QSpinBox *stepper, Preferences &preferences, const PreferenceKey<qint64> &key, std::function<void(qint64)> onShown)
{
    auto *binding = new PreferenceBinding(stepper, preferences, key.key());
    binding->m_load = [binding, stepper, key, onShown] {
        const qint64 value = binding->m_preferences->value(key);
        {
            const QSignalBlocker blocker(stepper);
            // Clamped while still 64 bits wide, before the cast to int: with a range of 0 to 100,
            // a stored 5000000000 shows as 100, while onShown below still receives 5000000000.
            const qint64 shown = std::clamp<qint64>(value, stepper->minimum(), stepper->maximum());
            stepper->setValue(int(shown));
        }
        if (onShown)
            onShown(value);
    };
    // A spin box has no signal of the user's alone; with every load blocked, what is left of
    // valueChanged comes from the arrows, the keys and typing.
    connect(stepper, &QSpinBox::valueChanged, binding, [binding, key](int value) {
        if (binding->m_preferences)
            binding->m_preferences->setValue(key, qint64(value));
    });
    binding->follow();
    return binding;
}

} // namespace Quorvel
