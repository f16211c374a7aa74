// The "Плавающая панель" section: the toolbar's switches and the sliders of its look and motion.
// Every control writes its own key the moment the user moves it and nothing else; a value stored
// outside a slider's range keeps its label until that slider is moved.

#include "ui/settings/SettingsRows.h"
#include "ui/settings/SettingsSections.h"
#include "ui/settings/ToolbarValueLabels.h"

#include "platform/Preferences.h"
#include "ui/PreferenceBinding.h"
#include "ui/SessionLimits.h"
#include "ui/design/QuorvelSwitch.h"

#include <QSlider>
#include <QVBoxLayout>

namespace Quorvel {

namespace {

// What a bound switch row needs. The texts are plain pointers that the row does not own, so they
// have to outlive it; string literals do.
struct SwitchRow {
    const char *title;
    const char *detail;
    PreferenceKey<bool> key;
};

// The texts hold Cyrillic, so they are read as UTF-8. Returns the toggle itself rather than a
// QWidget, so that the caller can still disable it before adding it to a group.
SettingToggle *switchRow(const ScreenContext &context, const SwitchRow &row)
{
    auto *toggle = new SettingToggle(QString::fromUtf8(row.title), QString::fromUtf8(row.detail));
    PreferenceBinding::bindSwitch(toggle->toggle(), context.preferences, row.key);
    return toggle;
}

// A slider under its title, whose detail line is the stored value in words.
QWidget *sliderRow(const ScreenContext &context, const QString &title, const PreferenceKey<double> &key,
    const SliderScale &scale, QString (*label)(double))
{
    auto *row = new QWidget;
    auto *layout = new QVBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    // The detail starts empty; the callback given to bindSlider below fills it in.
    auto *heading = new SettingTitle(title, QString());
    auto *slider = new QSlider(Qt::Horizontal);
    slider->setAccessibleName(title);
    layout->addWidget(heading);
    layout->addWidget(slider);
    // The callback outlives this function, so it captures copies of the pointers; heading and
    // slider are both children of row and live as long as it does. It writes the same words to the
    // detail line and to the slider's accessible description, keeping the two in step: with the
    // seconds label, 0.42 reads "0.42 с" in both.
    PreferenceBinding::bindSlider(slider, context.preferences, key, scale, [heading, slider, label](double value) {
        heading->setDetail(label(value));
        slider->setAccessibleDescription(label(value));
    });
    return row;
}

} // namespace

// Builds the panel group and the reveal group. The session is asked once per call, and that one
// answer decides the state of every row, so a change in the session shows only when the groups are
// built again.
QList<SettingsGroup *> toolbarSettingsGroups(const ScreenContext &context)
{
    namespace Keys = PreferenceKeys;
    auto *panel = new SettingsGroup(QStringLiteral("Плавающая панель браузера"));
    // Where the session cannot show the toolbar, its switch is off, disabled and says why; the
    // other rows stay in view, disabled, and keep their values for a session that can.
    const QString unavailable = SessionLimits::toolbarUnavailableReason();
    // An empty reason means that the session can show the toolbar.
    if (unavailable.isEmpty()) {
        panel->addRow(switchRow(context,
            { "Показывать плавающую панель", "Показывать компактную панель у нижней границы окна браузера.",
                Keys::toolbarEnabled }));
    } else {
        // This row is not passed to bindSwitch, so showing it as off writes nothing to
        // toolbarEnabled and the stored choice survives. The reason takes the place of the usual
        // detail line.
        auto *off = new SettingToggle(QStringLiteral("Показывать плавающую панель"), unavailable);
        off->setObjectName(QStringLiteral("toolbarUnavailable"));
        off->toggle()->setChecked(false);
        // Disabling the whole row disables the switch inside it and greys the texts along with it.
        off->setEnabled(false);
        panel->addRow(off);
    }
    panel->addRow(sliderRow(context, QStringLiteral("Прозрачность"), Keys::toolbarOpacity,
        ToolbarValueLabels::opacityScale(), ToolbarValueLabels::percent));
    // The scale runs from 0.85 to 1.15 in steps of 0.05, which makes six steps from end to end.
    panel->addRow(sliderRow(context, QStringLiteral("Размер"), Keys::toolbarScale, ToolbarValueLabels::sizeScale(),
        ToolbarValueLabels::percent));
    // The order here is the order on screen. Each entry brings its own key, so another switch of
    // this kind needs only another line.
    const SwitchRow switches[] = {
        { "Компактный вид", "Оставить у границы браузера только кнопку Quorvel.", Keys::toolbarCompact },
        { "Закрепить панель", "Не скрывать панель, пока выбранный браузер находится впереди.", Keys::toolbarPinned },
        { "Показывать в полноэкранном режиме", "Панель остаётся доступна поверх полноэкранного окна браузера.",
            Keys::toolbarShowInFullscreen },
        { "Тактильный отклик", "Один лёгкий отклик при появлении панели.", Keys::toolbarHapticFeedback },
        { "Звуковое подтверждение", "Тихий системный звук после успешной смены режима.", Keys::toolbarSoundFeedback },
    };
    for (const SwitchRow &row : switches) {
        SettingToggle *toggle = switchRow(context, row);
        // These switches are bound even where the toolbar is unavailable, so they show their
        // stored values while disabled.
        toggle->setEnabled(unavailable.isEmpty());
        panel->addRow(toggle);
    }

    auto *reveal = new SettingsGroup(QStringLiteral("Появление и плавность"));
    reveal->addRow(sliderRow(context, QStringLiteral("Зона активации"), Keys::toolbarRevealDistance,
        ToolbarValueLabels::revealDistanceScale(), ToolbarValueLabels::pixelsFromEdge));
    // This row and the next two are in seconds on a 0.02 grid. The label prints two decimals, so
    // each step changes the text, for example from "0.42 с" to "0.44 с".
    reveal->addRow(sliderRow(context, QStringLiteral("Задержка появления"), Keys::toolbarRevealDelay,
        ToolbarValueLabels::revealDelayScale(), ToolbarValueLabels::seconds));
    reveal->addRow(sliderRow(context, QStringLiteral("Задержка скрытия"), Keys::toolbarHideDelay,
        ToolbarValueLabels::hideDelayScale(), ToolbarValueLabels::seconds));
    reveal->addRow(sliderRow(context, QStringLiteral("Скорость анимации"), Keys::toolbarAnimationDuration,
        ToolbarValueLabels::animationDurationScale(), ToolbarValueLabels::seconds));
    reveal->addRow(sliderRow(context, QStringLiteral("Дистанция движения"), Keys::toolbarTravelDistance,
        ToolbarValueLabels::travelDistanceScale(), ToolbarValueLabels::pixels));
    // A fraction from 0 to 1 shown as a percentage, like the opacity and the size.
    reveal->addRow(sliderRow(context, QStringLiteral("Упругость"), Keys::toolbarSpringiness,
        ToolbarValueLabels::springinessScale(), ToolbarValueLabels::percent));
    // The switch rows of the panel were disabled as they were built, so only its sliders are left.
    // They are found as descendants of panel, which is why this comes after the addRow calls that
    // make them so. The panel's slider headings stay enabled, while the reveal group is disabled
    // as a whole, headings included.
    if (!unavailable.isEmpty()) {
        for (QWidget *slider : panel->findChildren<QSlider *>())
            slider->setEnabled(false);
        reveal->setEnabled(false);
    }
    // The order of the groups in the section. Neither has a parent yet; the caller takes them
    // over.
    return { panel, reveal };
}

} // namespace Quorvel
