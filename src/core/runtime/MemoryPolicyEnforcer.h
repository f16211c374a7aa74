#pragma once

#include <QObject>

#include "model/Records.h"
#include "platform/OwnedTask.h"

#include <qcoro/qcorotask.h>

#include <functional>

namespace Quorvel {

class Clock;
class BrowserRequests;
class Preferences;
class StoreContext;

// Puts the active mode's idle tabs to sleep in the browser, by the user's limit for mains or battery
// and the mode's own; the library records only what the browser confirmed.
class MemoryPolicyEnforcer : public QObject {
    Q_OBJECT

public:
    MemoryPolicyEnforcer(StoreContext &store, BrowserRequests &requests, Preferences &preferences, Clock &clock,
        std::function<bool()> onBattery, QObject *parent = nullptr);

    OwnedTask<> enforce();

private:
    // Whether the tab of the mode is idle past the limit and may go to sleep now.
    bool mayPutToSleep(const WorkMode &mode, const BrowserTab &tab) const;

    StoreContext &m_store;
    BrowserRequests &m_requests;
    Preferences &m_preferences;
    Clock &m_clock;
    std::function<bool()> m_onBattery;
};

} // namespace Quorvel
