#pragma once

#include <QString>
#include <QUuid>

namespace Quorvel {

class GlobalKeys;
class ModeShortcutRegistration;
struct WorkMode;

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
// The key that switches to the mode in this session, as the screens show it: the mode's own key
// where the session has the keys (or is still being asked), the key of the mode's entry in the
// desktop's keyboard settings where Quorvel wrote one, and none elsewhere.
QString workingShortcut(const WorkMode &mode, const GlobalKeys *keys, const ModeShortcutRegistration *registration);
// The command a desktop shortcut added by hand runs to switch to the mode.
QString switchCommand(const QUuid &modeID);

} // namespace SessionLimits

} // namespace Quorvel
