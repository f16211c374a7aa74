#pragma once

#include <QObject>

#include "platform/OwnedTask.h"

#include <qcoro/qcorotask.h>

#include <functional>

namespace Quorvel {

class Clock;
class NativeMessagingBridge;
class Preferences;
class StoreContext;

// Puts the active mode's idle tabs to sleep in the browser, by the user's limit for mains or battery
// and the mode's own; the library records only what the browser confirmed.
class MemoryPolicyEnforcer : public QObject {
    Q_OBJECT

public:
    MemoryPolicyEnforcer(StoreContext &store, NativeMessagingBridge &bridge, Preferences &preferences, Clock &clock,
        std::function<bool()> onBattery, QObject *parent = nullptr);

    OwnedTask<> enforce();

private:
    StoreContext &m_store;
    NativeMessagingBridge &m_bridge;
    Preferences &m_preferences;
    Clock &m_clock;
    std::function<bool()> m_onBattery;
};

} // namespace Quorvel
