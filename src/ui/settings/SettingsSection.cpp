/*
 * Gives each settings section its place in the list, its title and the name of its symbol. The
 * list and the two lookups are written out separately over the same enum, with nothing tying them
 * together. A new section therefore needs an entry in all three.
 */
#include "ui/settings/SettingsSection.h"

namespace Quorvel {

// Repeats the enum's order by hand. An enumerator left out here would still have a title and a
// symbol but would be missing from the returned list.
QList<SettingsSection> allSettingsSections()
{
    return { SettingsSection::general, SettingsSection::appearance, SettingsSection::browsers, SettingsSection::hotkeys,
        SettingsSection::toolbar, SettingsSection::switching, SettingsSection::memory, SettingsSection::focus,
        SettingsSection::backup, SettingsSection::privacy, SettingsSection::advanced };
}

QString title(SettingsSection section)
{
    // There is no default case, so a compiler that warns about unhandled enumerators can point out
    // a section without a title.
    switch (section) {
    case SettingsSection::general:
        return QStringLiteral("Основные");
    case SettingsSection::appearance:
        return QStringLiteral("Оформление");
    case SettingsSection::browsers:
        return QStringLiteral("Браузеры");
    case SettingsSection::hotkeys:
        return QStringLiteral("Горячие клавиши");
    case SettingsSection::toolbar:
        return QStringLiteral("Плавающая панель");
    case SettingsSection::switching:
        return QStringLiteral("Переключение");
    case SettingsSection::memory:
        return QStringLiteral("Память");
    case SettingsSection::focus:
        return QStringLiteral("Фокус");
    case SettingsSection::backup:
        return QStringLiteral("Резервная копия");
    case SettingsSection::privacy:
        return QStringLiteral("Конфиденциальность");
    case SettingsSection::advanced:
        return QStringLiteral("Дополнительно");
    }
    // Reached only by a value that matches no enumerator, such as one cast from an integer; the
    // result is then a null string.
    return {};
}

QString symbolName(SettingsSection section)
{
    // Also without a default, for the same warning; an unmatched value falls through to the null
    // string below.
    switch (section) {
    case SettingsSection::general:
        return QStringLiteral("gearshape");
    case SettingsSection::appearance:
        return QStringLiteral("circle.lefthalf.filled");
    case SettingsSection::browsers:
        return QStringLiteral("globe");
    case SettingsSection::hotkeys:
        return QStringLiteral("keyboard");
    case SettingsSection::toolbar:
        return QStringLiteral("rectangle.bottomthird.inset.filled");
    case SettingsSection::switching:
        return QStringLiteral("arrow.left.arrow.right");
    case SettingsSection::memory:
        return QStringLiteral("memorychip");
    case SettingsSection::focus:
        return QStringLiteral("scope");
    case SettingsSection::backup:
        return QStringLiteral("externaldrive");
    case SettingsSection::privacy:
        return QStringLiteral("lock.shield");
    case SettingsSection::advanced:
        return QStringLiteral("wrench.and.screwdriver");
    }
    return {};
}

} // namespace Quorvel
