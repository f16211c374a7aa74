#pragma once

#include <QUrl>
#include <QUuid>

#include <functional>

namespace Quorvel {

class Preferences;
class StoreContext;

// The requests to switch that come from outside the application: an intent that left a mode
// identifier in the preferences, and the "quorvel://continue" link.
class ModeIntents {
public:
    struct Actions {
        // Whether a switch asked for now would be taken up: none runs, and the browsers are known.
        std::function<bool()> canSwitchNow;
        std::function<void(const QUuid &modeID)> switchTo;
    };

    ModeIntents(StoreContext &store, Preferences &preferences, Actions actions);

    // Start-up has taken the library in: from now on an intent refers to modes that are known.
    void open();
    // Carries out the intent waiting in the preferences, when it can be now; otherwise it keeps
    // waiting for the next call (the end of a switch, the first discovery, a new request).
    void consumePending();
    // "quorvel://continue" re-applies the active mode; anything else is ignored.
    void handleDeepLink(const QUrl &url);

private:
    StoreContext &m_store;
    Preferences &m_preferences;
    Actions m_actions;
    bool m_open = false;
};

} // namespace Quorvel
