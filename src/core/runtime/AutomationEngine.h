#pragma once

#include "model/Records.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QUuid>

class QJsonValue;

#include "platform/OwnedTask.h"

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace Quorvel {

class Clock;
class ClockTimer;
class MemoryPolicyEnforcer;
class ModeUsage;
class BrowserRequests;
class NativeMessagingBridge;
class Preferences;
class StoreContext;

// The library's rules turned into switches and sleeping tabs, or into a proposal the user
// approves: a pass every interval once started, each pass first doing the runtime's duties.
class AutomationEngine : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::seconds interval { 15 };

    // What a rule makes the store do.
    struct Actions {
        std::function<void(const QUuid &modeID)> switchToMode;
        // Puts the tabs to sleep in the browser as one undo step.
        std::function<void(const QList<QUuid> &tabIDs)> sleepTabs;
    };

    AutomationEngine(StoreContext &store, NativeMessagingBridge &bridge, BrowserRequests &requests,
        Preferences &preferences, Clock &clock, MemoryPolicyEnforcer &memoryPolicy, ModeUsage &usage, Actions actions,
        std::function<qint64()> idleSeconds, QObject *parent = nullptr);
    ~AutomationEngine() override;

    void start();
    bool isRunning() const { return m_timer != nullptr; }
    // One pass: memory policy, usage, context reminder, then the time, idle and domain rules.
    OwnedTask<> evaluate();

    const std::optional<AutomationRule> &pendingAutomation() const { return m_pendingAutomation; }
    void approvePending();
    void dismissPending();
    void toggle(const QUuid &ruleID);
    void add(const AutomationRule &rule);
    void remove(const QUuid &ruleID);

Q_SIGNALS:
    void pendingAutomationChanged();

private:
    void scheduleTick();
    bool fired(const AutomationRule &rule, qint64 withinSeconds, const QDateTime &now) const;
    // Whether a tab of the active mode that the browser shows is known only by its address.
    bool awaitsTitles() const;
    // The active mode's tabs take the titles the browser's window shows (rows of browser.snapshot).
    void followTitles(const QJsonValue &rows);
    void proposeOrExecute(const AutomationRule &rule);
    void execute(const AutomationRule &rule);
    void setPendingAutomation(std::optional<AutomationRule> rule);

    StoreContext &m_store;
    NativeMessagingBridge &m_bridge;
    BrowserRequests &m_requests;
    Preferences &m_preferences;
    Clock &m_clock;
    MemoryPolicyEnforcer &m_memoryPolicy;
    ModeUsage &m_usage;
    Actions m_actions;
    std::function<qint64()> m_idleSeconds;

    std::unique_ptr<ClockTimer> m_timer;
    bool m_passRunning = false;
    QHash<QUuid, QDateTime> m_lastFired;
    std::optional<AutomationRule> m_pendingAutomation;
};

} // namespace Quorvel
