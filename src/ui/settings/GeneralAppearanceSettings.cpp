// The "Основные" and "Оформление" sections: start-up, updates and reminders; theme, motion and
// density.

#include "ui/settings/SegmentedPicker.h"
#include "ui/settings/SettingsRows.h"
#include "ui/settings/SettingsSections.h"

#include "core/runtime/Reminders.h"
#include "core/services/LaunchAtLoginToggle.h"
#include "core/services/UpdateService.h"
#include "onboarding/OnboardingMotionStyle.h"
#include "platform/Preferences.h"
#include "ui/PreferenceBinding.h"
#include "ui/design/InterfaceDensity.h"
#include "ui/design/QuorvelButton.h"
#include "ui/design/QuorvelSwitch.h"
#include "ui/design/TokenLabel.h"
#include "ui/design/assets/QuorvelType.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace Quorvel {

namespace {

// The box comes back empty and without a parent: the caller fills it through bindComboBox and
// places it with controlRow. The visible caption is a separate widget, so each caller passes the
// caption's title as the accessible name.
QComboBox *picker(const QString &accessibleName)
{
    auto *box = new QComboBox;
    box->setFont(QuorvelType::sans(13, QFont::Normal));
    box->setAccessibleName(accessibleName);
    return box;
}

} // namespace

// Builds fresh widgets on each call, since the settings window deletes the old column and calls
// again whenever a section is selected. The returned order is the order in which the window stacks
// the groups. No widget is kept between calls; lasting state lives in the store, the updater and
// the preferences.
QList<SettingsGroup *> generalSettingsGroups(const ScreenContext &context)
{
    // The lambdas below capture the objects behind these references, not the references or the
    // context, so they stay usable after this function returns. The store must outlive the widgets
    // built here.
    LaunchAtLoginToggle &launchAtLogin = context.store.launchAtLogin;
    Reminders &reminderSettings = context.store.reminders;

    auto *launch = new SettingsGroup(QStringLiteral("Запуск"));
    auto *atLogin = new SettingToggle(
        QStringLiteral("Запускать Quorvel при входе"), QStringLiteral("Добавляется в автозапуск рабочего стола."));
    // This switch goes through the service's own getter, setter and change signal rather than a
    // preference key, so a change signalled from elsewhere can reach the switch too.
    bindToStore(
        atLogin->toggle(), &launchAtLogin, &LaunchAtLoginToggle::enabledChanged,
        [&launchAtLogin] { return launchAtLogin.isEnabled(); },
        [&launchAtLogin](bool on) { launchAtLogin.setEnabled(on); });
    launch->addRow(atLogin);
    auto *confirm = new SettingToggle(QStringLiteral("Подтверждать автоматические переключения"),
        QStringLiteral("Спрашивать перед сменой режима по времени или встрече."));
    // No service stands behind this switch: it is bound straight to its preference key.
    PreferenceBinding::bindSwitch(confirm->toggle(), context.preferences, PreferenceKeys::confirmAutomaticSwitches);
    launch->addRow(confirm);

    auto *updates = new SettingsGroup(QStringLiteral("Обновления"));
    UpdateService &updater = context.updates;
    auto *status = new SettingTitle(QStringLiteral("Автоматические обновления"), updater.statusText());
    // The title above takes the status text as it is now; this connection carries later changes.
    // With the title as context object, Qt drops the connection when the title is deleted along
    // with its section, so the lambda cannot reach a dead widget while the updater lives on.
    QObject::connect(&updater, &UpdateService::statusTextChanged, status,
        [status, &updater] { status->setDetail(updater.statusText()); });
    updates->addRow(status);
    auto *check = new QuorvelButton(QStringLiteral("Проверить обновления…"), QuorvelButton::Kind::secondary);
    // Read once while the section is built; selecting the section again builds a new button and
    // reads it afresh.
    check->setEnabled(updater.isConfigured());
    QObject::connect(check, &QAbstractButton::clicked, &updater, [&updater] { updater.checkForUpdates(); });
    updates->addRow(check);

    auto *reminders = new SettingsGroup(QStringLiteral("Напоминания"));
    auto *inbox = new SettingToggle(QStringLiteral("Напоминать о временных вкладках"),
        QStringLiteral("Ежедневное локальное уведомление в 18:00. Содержимое страниц не читается."));
    // Same pattern as the launch switch: the reminders object holds the value, and the switch
    // reads and writes it through these two lambdas.
    bindToStore(
        inbox->toggle(), &reminderSettings, &Reminders::inboxRemindersEnabledChanged,
        [&reminderSettings] { return reminderSettings.inboxRemindersEnabled(); },
        [&reminderSettings](bool on) { reminderSettings.setInboxReminders(on); });
    reminders->addRow(inbox);
    auto *contextLabel = new SettingTitle(QStringLiteral("Проверять долгий контекст"),
        QStringLiteral("Мягко предложить сменить режим после непрерывной работы."));
    auto *minutes = picker(contextLabel->title());
    // The stored value is a number of minutes, with 0 for off: choosing "Через 2 часа" stands for
    // 120. The labels can be reworded without touching saved settings, the numbers cannot.
    PreferenceBinding::bindComboBox(minutes, context.preferences, PreferenceKeys::contextReminderMinutes,
        { { QStringLiteral("Выключено"), 0 }, { QStringLiteral("Через 1 час"), 60 },
            { QStringLiteral("Через 2 часа"), 120 }, { QStringLiteral("Через 4 часа"), 240 } });
    reminders->addRow(controlRow(contextLabel, minutes, 140));

    return { launch, updates, reminders };
}

QList<SettingsGroup *> appearanceSettingsGroups(const ScreenContext &context)
{
    auto *theme = new SettingsGroup(QStringLiteral("Тема"));
    auto *themeLabel = new SettingTitle(QStringLiteral("Оформление"),
        QStringLiteral("Следовать настройкам рабочего стола или использовать выбранную тему Quorvel."));
    auto *appearance = picker(themeLabel->title());
    // Each choice pairs the Russian label shown with the English string kept under the key.
    // Changing one of those strings would leave values saved earlier without a matching choice.
    PreferenceBinding::bindComboBox(appearance, context.preferences, PreferenceKeys::appearanceMode,
        { { QStringLiteral("Системная"), QStringLiteral("System") },
            { QStringLiteral("Светлая"), QStringLiteral("Light") },
            { QStringLiteral("Тёмная"), QStringLiteral("Dark") } });
    theme->addRow(controlRow(themeLabel, appearance, 140));

    auto *motion = new SettingsGroup(QStringLiteral("Движение"));
    auto *motionLabel = new SettingTitle(QStringLiteral("Характер анимаций"),
        QStringLiteral("Меняет темп интерфейса и появления панели у нижней границы браузера."));
    auto *style = picker(motionLabel->title());
    QList<PreferenceChoice<QString>> styles;
    // The choices come from the enum's cases, so a style added there appears here without an edit.
    // The title is what the user sees; the case's text, copied into a QString, is what the
    // preference holds.
    for (const EnumCase<OnboardingMotionStyle> &each : enumCases<OnboardingMotionStyle>())
        styles.append({ title(each.value), each.text.toString() });
    PreferenceBinding::bindComboBox(style, context.preferences, PreferenceKeys::motionStyle, styles);
    motion->addRow(controlRow(motionLabel, style, 170));

    auto *density = new SettingsGroup(QStringLiteral("Плотность интерфейса"));
    auto *densityRow = new QHBoxLayout;
    densityRow->setSpacing(12);
    auto *caption = new TokenLabel(
        QStringLiteral("Плотность"), QuorvelType::sans(13, QFont::Medium), TokenLabel::Colour::primary);
    auto *segments = new SegmentedPicker(caption->text());
    // Each button is remembered with its density's raw value, because the group knows the buttons
    // but not what they stand for. The segments follow the order of allInterfaceDensities.
    QList<std::pair<QAbstractButton *, QString>> buttons;
    for (const InterfaceDensity each : allInterfaceDensities())
        buttons.append({ segments->addSegment(title(each)), rawValue(each) });
    // Comes after the loop because the binding needs the finished list of buttons and values. The
    // picker checks no segment by itself, so the initial choice has to come from this binding.
    PreferenceBinding::bindButtonGroup(
        segments->group(), context.preferences, PreferenceKeys::interfaceDensity, buttons);
    densityRow->addWidget(caption);
    // Only the picker has a stretch factor, so it takes the width left over and its segments widen
    // evenly, while the caption keeps to its own size.
    densityRow->addWidget(segments, 1);
    density->addRow(densityRow);
    density->addRow(new SettingTitle(QStringLiteral("Размер отступов"),
        QStringLiteral("Компактный режим показывает больше данных, просторный увеличивает отступы и области "
                       "взаимодействия.")));

    return { theme, motion, density };
}

} // namespace Quorvel
