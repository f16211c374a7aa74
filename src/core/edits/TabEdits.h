#pragma once

#include "model/Records.h"
#include "platform/OwnedTask.h"

#include <QList>
#include <QObject>
#include <QUuid>

#include <qcoro/qcorotask.h>

#include <memory>

namespace Quorvel {

class Clock;
class BrowserRequests;
class StoreContext;

// Roles, sleep, moves and clean-ups of the tabs recorded in the modes. Sleep goes through the
// extension, and the library records only what the browser confirmed.
class TabEdits : public QObject {
    Q_OBJECT

public:
    TabEdits(StoreContext &store, BrowserRequests &requests, Clock &clock, QObject *parent = nullptr);

    // Tabs of the active mode, and of every mode for the last two.
    void updateRole(const QUuid &tabID, TabRole role);
    // Asks the extension to put the tab to sleep or wake it, and records the change only once the
    // browser confirmed, in the tab of whatever mode is active by then.
    OwnedTask<> toggleSleeping(QUuid tabID);
    // Every tab that is neither core, global nor asleep; one undo takes the whole batch back.
    void sleepActiveMode();
    // Toggles the sleep of each of the active mode's tabs given, as one undo step. Unattended:
    // the automation pass asked, not the user.
    void toggleSleepingAll(const QList<QUuid> &tabIDs, bool unattended = false);
    void moveActiveTab(const BrowserTab &tab, const QUuid &targetModeID);
    void excludeActiveTab(const BrowserTab &tab); // acts even when no tab matches
    void cleanDuplicateTabs();
    void moveStaleTabsToInbox();

private:
    // One user action's undo point, taken by the first of its changes that happens; later changes
    // of the same action save without one, so a single undo takes the whole action back.
    struct UndoBatch {
        bool taken = false;
        bool unattended = false;
    };
    OwnedTask<> setTabSleeping(QUuid tabID, std::shared_ptr<UndoBatch> batch);

    StoreContext &m_store;
    BrowserRequests &m_requests;
    Clock &m_clock;
};

} // namespace Quorvel
