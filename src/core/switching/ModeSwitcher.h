#pragma once

#include "AddressOffer.h"

#include "core/connections/BrowserRequests.h"

#include "model/Records.h"
#include "platform/OwnedTask.h"

#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUuid>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace Quorvel {

class Clock;
class ClockTimer;
class DesktopNotifications;
class ModeUsage;
class NativeMessagingBridge;
class Preferences;
class ProcessLauncher;
class ScriptRunner;
class StoreConnections;
class StoreContext;
class WindowSystem;

// Everything that puts a mode into the browser or takes the browser's window into a mode: the
// switch as a transaction through the connector extension, the switch without it, the recovery of
// transactions a switch left open, the capture of the front window, a snapshot put back, and the
// tabs open in the browser now. It remembers which browser tab ids the present extension connection
// reported, so that no id of an earlier browser run is taken for a tab of this one. Main thread
// only.
class ModeSwitcher : public QObject {
    Q_OBJECT

public:
    // What the switch works with besides the library. Every pointer is set.
    struct Services {
        Preferences *preferences = nullptr;
        Clock *clock = nullptr;
        NativeMessagingBridge *bridge = nullptr;
        // Every request to the extension goes through it; a switch and a recovery hold it.
        BrowserRequests *requests = nullptr;
        StoreConnections *connections = nullptr;
        ModeUsage *modeUsage = nullptr;
        WindowSystem *windowSystem = nullptr;
        DesktopNotifications *notifications = nullptr; // outlives this object
        // May be empty: the scripting backends then take the real ones.
        ScriptRunner *scriptRunner = nullptr;
        ProcessLauncher *launcher = nullptr;
        std::function<bool()> errorBannerInView;
    };

    // After a plan timed out, the transactions the browser holds open are settled at once and
    // again after this delay.
    static constexpr std::chrono::seconds timedOutPlanRecheck { 5 };

    ModeSwitcher(StoreContext &store, Services services, QObject *parent = nullptr);
    ~ModeSwitcher() override;

    bool isSwitching() const { return m_switching; }
    bool isRecovering() const { return m_recovering; }

    // undoing: the serial of the switch's step being taken back; that switch takes no step of its
    // own and uses up the one it takes back. When the browser cannot be taken back, the library
    // goes back alone. Refused silently before onboarding is complete and while another switch
    // runs (an undo then says so and keeps its step).
    OwnedTask<> switchMode(QUuid modeID, std::optional<quint64> undoing);
    // A switch the user asked for (a screen, a hot key, an intent, the toolbar).
    OwnedTask<> switchTo(QUuid modeID) { return switchMode(modeID, std::nullopt); }
    // Takes the browser's front window into the active mode.
    OwnedTask<> captureCurrentBrowserWindow();
    // Puts a snapshot's tabs back into its mode (all, or those of the set), records it, saves and
    // switches the browser to that mode.
    void restoreSnapshot(const QUuid &snapshotID, const std::optional<QSet<QUuid>> &selectedTabIDs);
    // Close and bring to the front a tab open in the browser now.
    OwnedTask<> closeLiveTab(BrowserTab tab);
    OwnedTask<> activateLiveTab(BrowserTab tab);
    // Sends the mode's focus policy to the extension. Throws NativeBridgeError.
    OwnedTask<> configureBrowserPolicy(WorkMode mode);
    // Finishes or rolls back browser transactions that a previous run left open; one at a time.
    OwnedTask<> recoverInterruptedTransactions();
    // Stores the addresses the offer's pages ended at, in its tabs that still hold the stored
    // addresses (the user's own edits of the meantime stand): one ordinary edit, undone as one.
    void keepShownAddresses(const AddressOffer &offer);
    // Whether the tab's browser id is one the present extension connection reported for it in its
    // mode: an id from an earlier browser run may name an unrelated tab of this one.
    bool isReportedBrowserTab(const BrowserTab &tab) const;
    void noteReportedBrowserTab(const QUuid &modeID, const QString &nativeID)
    {
        m_reportedTabIDs[modeID].insert(nativeID);
    }

Q_SIGNALS:
    void switchingChanged();
    // A switch to this mode was asked for and is under way.
    void modeSwitchRequested(const QUuid &modeID);

private:
    // What performing a switch added to the library, so that a switch that fails afterwards can
    // take exactly that back.
    struct PerformedSwitch {
        QUuid snapshotID;
        QUuid eventID;
        QList<QUuid> movedToInbox;
    };
    // What came of closing or fronting a live tab.
    struct LiveTabOutcome {
        // An owner gone meanwhile ends the awaiting coroutine instead: there is no outcome to read.
        enum class Status { done, failed };
        Status status = Status::done;
        QString failure; // the error's text, when failed
    };

    const PersistedState &library() const;
    const WorkMode *findMode(const QUuid &id) const;
    static WorkMode *findMode(PersistedState &library, const QUuid &id);
    bool selectedBrowserIsFrontmost() const;
    void setSwitching(bool value);

    // The switch through the extension, and its steps in the order it takes them
    // (ConnectorSwitch.cpp says what each does and when it fails).
    struct ConnectorSwitch;
    OwnedTask<> runConnectorSwitch(WorkMode target, WorkMode source, std::optional<quint64> undoing);
    OwnedTask<> adoptSourceWindow(ConnectorSwitch &run);
    OwnedTask<> sendPlan(ConnectorSwitch &run);
    void mergeReportedWindows(ConnectorSwitch &run);
    OwnedTask<> verifyPlan(ConnectorSwitch &run);
    void applyToLibrary(ConnectorSwitch &run);
    OwnedTask<> saveSwitchedLibrary(ConnectorSwitch &run);
    OwnedTask<> commitSwitch(ConnectorSwitch &run);
    void announceCommittedSwitch(const ConnectorSwitch &run);
    OwnedTask<> sendTargetPolicy(const ConnectorSwitch &run);
    OwnedTask<> frontModeWindow(const ConnectorSwitch &run);
    OwnedTask<> takeBackFromLibrary(const ConnectorSwitch &run);
    OwnedTask<> rollBackBrowser(const ConnectorSwitch &run);
    void reportFailedSwitch(const ConnectorSwitch &run);
    void requireBothModes(const ConnectorSwitch &run) const;

    OwnedTask<> runSwitchWithoutExtension(
        WorkMode target, WorkMode source, BrowserKind browser, std::optional<quint64> undoing);
    // Re-applying the active mode without the extension when a window was already opened for it
    // in this run: launching the browser again would only add an identical window. True when the
    // launch is to be left out (where windows cannot be seen, the user is told why).
    bool keepsWindowOpenedEarlier(const WorkMode &mode, BrowserKind browser);
    // Undo of a switch that cannot take the browser back: the library goes back to the mode all
    // the same, and the user is told why the browser was left as it is (in the banner as well
    // when the switch failed).
    void switchBackInLibrary(const QUuid &modeID, quint64 undoing, const QString &reason, bool failed);
    // The message of a switch that did not happen (one that undo started says the browser stayed);
    // a notification as well when no window of ours that shows errors is in front.
    void reportSwitchFailure(const QString &reason, bool undoing);
    OwnedTask<> notifySwitchFailure(QString text);
    // The offer for the target's merged tabs whose pages ended at other web addresses; nothing
    // when there are none.
    static std::optional<AddressOffer> addressOffer(
        const QUuid &targetID, const QJsonValue &rows, const QList<BrowserTab> &merged);
    PerformedSwitch performModeSwitch(const WorkMode &target);
    void replaceTabs(const QUuid &modeID, QList<BrowserTab> tabs);
    // The history row and message of a capture, naming the mode the window went into.
    void recordBrowserCapture(const QUuid &modeID);

    // A plan the browser applied after its switch had given up waiting: the library kept its
    // mode, so the browser is taken back as well.
    void onReplyAfterTimeout(const QString &method, const QJsonObject &result);
    OwnedTask<> rollBackLateTransaction(QString transactionID);
    // The rows of the window a rollback restored, when the browser sent them: the mode's tabs
    // take the ids the browser uses for them now, matched by address, and count as reported.
    void takeRolledBackIDs(const QUuid &modeID, const QJsonObject &reply);
    // A plan that timed out may have left a transaction open that the browser reports neither
    // late nor at once: the open transactions are asked for now and once more a little later.
    void settleTimedOutPlan();
    // The recovery's run; `announce` records and reports what it settled (after a reconnection).
    OwnedTask<> recoverTransactions(bool announce);

    bool liveTabGoesThroughExtension(const BrowserTab &tab) const;
    // Closes or fronts the tab through the extension or the scripting backend.
    OwnedTask<LiveTabOutcome> actOnLiveTab(BrowserTab tab, bool close);
    void completeLiveTabClose(const BrowserTab &tab, const QUuid &modeID);

    StoreContext &m_store;
    Preferences &m_preferences;
    Clock &m_clock;
    NativeMessagingBridge &m_bridge;
    BrowserRequests &m_requests;
    StoreConnections &m_connections;
    ModeUsage &m_modeUsage;
    WindowSystem &m_windowSystem;
    DesktopNotifications &m_notifications;
    ScriptRunner *m_scriptRunner = nullptr;
    ProcessLauncher *m_launcher = nullptr;
    std::function<bool()> m_errorBannerInView;

    bool m_switching = false;
    bool m_recovering = false;
    // The background requests wait while either runs.
    BrowserRequests::Hold m_switchHold;
    BrowserRequests::Hold m_recoveryHold;
    // The transaction of the switch under way; recovery leaves it to that switch.
    std::optional<QString> m_runningTransactionID;
    // The browser tab ids the present extension connection reported in each mode's window, as far
    // as the library took those reports in; a new connection starts empty.
    QHash<QUuid, QSet<QString>> m_reportedTabIDs;
    // The modes (as remembered-window keys, browser included) whose window a launch of the browser
    // opened in this run.
    QSet<QString> m_windowsOpenedThisRun;
    std::unique_ptr<ClockTimer> m_timedOutPlanRecheck;
    // The mode the last plan that timed out was leaving: a late rollback restores its window.
    std::optional<QUuid> m_timedOutPlanSource;
};

} // namespace Quorvel
