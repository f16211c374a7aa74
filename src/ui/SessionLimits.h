#pragma once

#include <QString>
#include <QUuid>

namespace Quorvel {

class GlobalKeys;

// What this desktop session does not let Quorvel do, in the words the settings and onboarding
// show where the feature is offered.
namespace SessionLimits {

// Why the floating toolbar cannot appear in this session: in a Wayland session no program learns
// where another program's window is. Empty where it can.
QString toolbarUnavailableReason();

// The mode keys are known not to work in this session (the desktop was asked and offers none);
// keys still being asked for, and keys of an unknown desktop, are not.
bool hotKeysUnavailable(const GlobalKeys *keys);
QString hotKeysUnavailableReason();
// The same where Quorvel can write the keys into the desktop's keyboard settings itself.
QString hotKeysDesktopSettingsReason();
// The command a desktop shortcut added by hand runs to switch to the mode.
QString switchCommand(const QUuid &modeID);

} // namespace SessionLimits

} // namespace Quorvel
