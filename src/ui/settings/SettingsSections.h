#pragma once

#include "ui/shell/ScreenContext.h"

#include <QList>
#include <QString>

namespace Quorvel {

class SettingsGroup;

// The groups of each section, in order, built fresh each time the section is shown. Controls bound
// to preferences go through PreferenceBinding; those that change the system go through the store.
QList<SettingsGroup *> generalSettingsGroups(const ScreenContext &context);
QList<SettingsGroup *> appearanceSettingsGroups(const ScreenContext &context);
QList<SettingsGroup *> browserSettingsGroups(const ScreenContext &context);
QList<SettingsGroup *> hotKeySettingsGroups(const ScreenContext &context);
QList<SettingsGroup *> toolbarSettingsGroups(const ScreenContext &context);
QList<SettingsGroup *> switchingSettingsGroups();
QList<SettingsGroup *> memorySettingsGroups(const ScreenContext &context);
QList<SettingsGroup *> focusSettingsGroups();
// The backup passphrase as typed, and typed again for an export. The window keeps both for as long
// as it lives; they are never written anywhere.
struct BackupPassphrase {
    QString typed;
    QString repeated;
};
// The passphrase fields show and edit passphrase.
QList<SettingsGroup *> backupSettingsGroups(const ScreenContext &context, BackupPassphrase &passphrase);
QList<SettingsGroup *> privacySettingsGroups();
QList<SettingsGroup *> advancedSettingsGroups(const ScreenContext &context);

} // namespace Quorvel
