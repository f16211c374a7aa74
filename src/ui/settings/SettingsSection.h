#pragma once

#include <QList>
#include <QString>

namespace Quorvel {

// The settings window's sections, in the order of its list.
enum class SettingsSection {
    general,
    appearance,
    browsers,
    hotkeys,
    toolbar,
    switching,
    memory,
    focus,
    backup,
    privacy,
    advanced
};

QList<SettingsSection> allSettingsSections();
QString title(SettingsSection section);
// The symbol beside the title in the list.
QString symbolName(SettingsSection section);

} // namespace Quorvel
