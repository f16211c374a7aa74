// The "Переключение", "Память" and "Фокус" sections. Only the memory section changes anything: the
// automatic sleeping of idle tabs and its two delays.

#include "ui/settings/SettingsRows.h"
#include "ui/settings/SettingsSections.h"

#include "platform/Preferences.h"
#include "ui/PreferenceBinding.h"
#include "ui/design/QuorvelSwitch.h"
#include "ui/design/assets/QuorvelType.h"

#include <QComboBox>

namespace Quorvel {

namespace {

// Pairs each number with its text and keeps the given order: { 5, 15 } becomes "5 мин" with the
// value 5, then "15 мин" with the value 15.
QList<PreferenceChoice<qint64>> minuteChoices(std::initializer_list<qint64> minutes)
{
    QList<PreferenceChoice<qint64>> choices;
    for (const qint64 each : minutes)
        choices.append({ QString::number(each) + QStringLiteral(" мин"), each });
    return choices;
}

// One picker of a delay in minutes, tied to the given key. The box and its label are separate
// widgets, so the title is also set as the box's accessible name.
QWidget *minutesRow(const ScreenContext &context, const QString &title, const QString &detail,
    const PreferenceKey<qint64> &key, std::initializer_list<qint64> minutes)
{
    auto *label = new SettingTitle(title, detail);
    auto *box = new QComboBox;
    box->setFont(QuorvelType::sans(13, QFont::Normal));
    box->setAccessibleName(title);
    // A choice carries the minutes themselves in the key's own type, not a position, so the lists
    // can be reordered or extended without changing what a choice means.
    PreferenceBinding::bindComboBox(box, context.preferences, key, minuteChoices(minutes));
    // A fixed width gives the pickers of the section equal boxes, whatever the length of their
    // texts.
    return controlRow(label, box, 110);
}

} // namespace

// Takes no context because both rows are fixed badges: nothing here reads or writes a preference.
QList<SettingsGroup *> switchingSettingsGroups()
{
    auto *safety = new SettingsGroup(QStringLiteral("Безопасность"));
    safety->addRow(new SettingInvariant(QStringLiteral("Всегда сохранять снимок"),
        QStringLiteral("Обязательно перед закрытием предыдущего набора вкладок.")));
    safety->addRow(new SettingInvariant(QStringLiteral("Проверять состояние браузера"),
        QStringLiteral("Выполнять откат, если итоговый набор вкладок отличается.")));
    return { safety };
}

QList<SettingsGroup *> memorySettingsGroups(const ScreenContext &context)
{
    auto *global = new SettingsGroup(QStringLiteral("Глобальные значения"));
    // A bare title without a control, used as a note among the rows.
    global->addRow(new SettingTitle(QStringLiteral("Оценка памяти"),
        QStringLiteral("Показываются приблизительные данные браузера, а не точное потребление RAM.")));
    global->addRow(new SettingInvariant(QStringLiteral("Не усыплять глобальные вкладки"),
        QStringLiteral("Глобальные вкладки сохраняются при каждом переключении.")));
    global->addRow(new SettingInvariant(QStringLiteral("Защита активной работы"),
        QStringLiteral("Quorvel не усыпляет звук, видеозвонки, загрузки и страницы с несохранёнными формами.")));
    auto *autoSleep = new SettingToggle(QStringLiteral("Автоматически усыплять неактивные вкладки"),
        QStringLiteral("Использует реальный механизм discard Chromium."));
    // The switch is tied to its own key only. The two delay rows below do not follow it: they stay
    // enabled and can be changed while it is off.
    PreferenceBinding::bindSwitch(autoSleep->toggle(), context.preferences, PreferenceKeys::memoryAutoSleep);
    global->addRow(autoSleep);
    // The battery and mains delays have separate keys and nothing here compares them, so 60
    // minutes on battery can stand beside 15 on mains. The battery list starts at 5 and ends at
    // 60, the mains list runs from 15 to 120.
    global->addRow(minutesRow(context, QStringLiteral("На аккумуляторе"),
        QStringLiteral("Не раньше выбранного времени и с учётом политики режима."),
        PreferenceKeys::memoryBatteryMinutes, { 5, 15, 30, 60 }));
    global->addRow(minutesRow(context, QStringLiteral("От сети"),
        QStringLiteral("Более спокойный профиль для долгих рабочих сессий."), PreferenceKeys::memoryACMinutes,
        { 15, 30, 60, 120 }));
    return { global };
}

// Holds a single note that points to where the focus policy is edited; with no control to bind, it
// needs no context.
QList<SettingsGroup *> focusSettingsGroups()
{
    auto *bypass = new SettingsGroup(QStringLiteral("Временный обход"));
    bypass->addRow(new SettingTitle(QStringLiteral("Политика фокуса задаётся для режима"),
        QStringLiteral(
            "Разрешённые, заблокированные и требующие подтверждения сайты настраиваются в разделе «Фокус».")));
    return { bypass };
}

} // namespace Quorvel
