#pragma once

#include "core/StoreParts.h"

#include <functional>

namespace Quorvel {

class Clock;
class GlobalKeys;
class IdleTime;
class ModeShortcutRegistration;
class Preferences;
class Theme;
class UpdateService;

// What every screen, the settings window and the onboarding views are built with: the parts of
// the process's one store, the preferences, clock, theme and updater. presentMainWindow shows, raises and activates
// the main window (empty where there is none, as in tests of a lone screen). globalKeys tells
// whether this session has the mode keys, idleTime whether it tells the idle time; where they are
// left out, both are taken as working. shortcutRegistration writes the mode keys into the
// desktop's keyboard settings where that is how this session gets them; none elsewhere.
struct ScreenContext {
    StoreParts store;
    Preferences &preferences;
    Clock &clock;
    Theme &theme;
    UpdateService &updates;
    std::function<void()> presentMainWindow;
    const GlobalKeys *globalKeys = nullptr;
    const IdleTime *idleTime = nullptr;
    ModeShortcutRegistration *shortcutRegistration = nullptr;
};

} // namespace Quorvel
