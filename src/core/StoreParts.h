#pragma once

#include <QString>

namespace Quorvel {

class AppStore;
class AutomationEngine;
class BrowserRequests;
class FocusEdits;
class InboxEdits;
class LaunchAtLoginToggle;
class LibraryExchange;
class LibraryState;
class ModeEdits;
class ModeSwitcher;
class NativeMessagingBridge;
class OnboardingCompletion;
class Reminders;
class StoreConnections;
class TabEdits;

// What a screen may tell the shell through the store: a message of its own (the mode editor's
// draft edits and icon copies), and that the command palette is wanted or done with.
class ScreenNotices {
public:
    virtual void setToast(const QString &text) = 0;
    virtual void setCommandPalettePresented(bool presented) = 0;

protected:
    ~ScreenNotices() = default;
};

// The parts of the store that screens hold, handed out by the code that wires the screens
// together. A screen keeps only those it uses; none reaches the undo stack or the save chain
// except through the edit it makes.
struct StoreParts {
    StoreParts(AppStore &store); // NOLINT(google-explicit-constructor): every screen context is made from the store

    LibraryState &library;
    ModeEdits &modes;
    TabEdits &tabs;
    InboxEdits &inbox;
    FocusEdits &focus;
    LibraryExchange &exchange;
    StoreConnections &connections;
    ModeSwitcher &switcher;
    AutomationEngine &automations;
    Reminders &reminders;
    LaunchAtLoginToggle &launchAtLogin;
    OnboardingCompletion &onboarding;
    // The one queue of requests to the extension, for readers beside the store; and the
    // transport itself, which onboarding's window capture opens before the library is set up
    // and asks which browser the extension speaks for.
    BrowserRequests &requests;
    NativeMessagingBridge &bridge;
    ScreenNotices &notices;
};

} // namespace Quorvel
