// The entry of every mode switch, and the switch as a transaction through the connector extension.

#include "ModeSwitcher.h"

#include "SwitchPlan.h"
#include "SwitchTakeBack.h"

#include "core/ExtensionRequests.h"
#include "core/StoreContext.h"
#include "core/StoreErrors.h"
#include "core/StoreLog.h"
#include "core/connections/BrowserConnections.h"
#include "core/connections/StoreConnections.h"

#include "connectors/BrowserAdapterError.h"
#include "connectors/BrowserWindowClass.h"
#include "connectors/NativeBridgeError.h"
#include "connectors/NativeMessagingBridge.h"
#include "model/Enums.h"
#include "model/ModelCodec.h"
#include "platform/AtomicFile.h"
#include "platform/Clock.h"
#include "platform/Preferences.h"
#include "platform/SignalWait.h"
#include "platform/WindowSystem.h"

#include <QPointer>
#include <QScopeGuard>

namespace Quorvel {

using namespace ExtensionRequests;

namespace {

const QLatin1StringView tabsKey("tabs");
const QLatin1StringView sourceSnapshotKey("sourceSnapshot");
const QLatin1StringView targetSnapshotKey("targetSnapshot");
const QLatin1StringView adoptedKey("adopted");
const QLatin1StringView onlyWhenUnknownKey("onlyWhenUnknown");
const QString activateTabMethod = QStringLiteral("browser.activateTab");

// The tab the browser reports active in the mode's window, by its browser id.
std::optional<QString> activeTabID(const QJsonValue &rows)
{
    for (const QJsonValue &row : rows.toArray()) {
        const QJsonValue id = row.toObject().value(QLatin1StringView("nativeID"));
        if (row.toObject().value(QLatin1StringView("active")) == QJsonValue(true) && id.isString())
            return id.toString();
    }
    return std::nullopt;
}

// Whether an adopt's reply took a window: it says so, or (an extension before the question
// existed) it carries the window's tabs.
bool adoptedWindow(const QJsonObject &reply)
{
    const QJsonValue adopted = reply.value(adoptedKey);
    if (adopted.isUndefined())
        return reply.value(tabsKey).isArray();
    return adopted == QJsonValue(true);
}

// Discovery asks each browser for its version within 1.5 s.
constexpr std::chrono::milliseconds discoveryWait { 5000 };

const QString pausedText = QStringLiteral("Управление Quorvel приостановлено");
const QString notInstalledText = QStringLiteral("Выбранный браузер не установлен");
const QString undoFailedText = QStringLiteral("Переключение не отменено. ");
const QString undoneInLibraryText = QStringLiteral("Переключение отменено в Quorvel, браузер оставлен как есть. ");
const QString onboardingText = QStringLiteral("Настройка Quorvel не завершена");
const QString switchRunningText = QStringLiteral("Дождитесь конца текущего переключения.");
const QString modeGoneText = QStringLiteral("Режима, который был активен до него, больше нет.");

// The text of a switch whose library could not be written: the switch is taken back whole and the
// file keeps the library from before it, so where the disk refused the user learns just that, and
// what to do.
bool refusedByTheDisk(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const FileError &error) {
        return !error.diskProblem().isEmpty();
    } catch (...) {
        return false;
    }
}

QString unsavedSwitchText(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const FileError &error) {
        qCWarning(lcStore, "The switched library could not be written: %s", error.what());
        if (const QString problem = error.diskProblem(); !problem.isEmpty())
            return problem + QStringLiteral(": переключение отменено, библиотека не изменена. ") + error.remedy();
    } catch (...) {
    }
    return describe(failure);
}

} // namespace

ModeSwitcher::ModeSwitcher(StoreContext &store, Services services, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_preferences(*services.preferences)
    , m_clock(*services.clock)
    , m_bridge(*services.bridge)
    , m_requests(*services.requests)
    , m_connections(*services.connections)
    , m_modeUsage(*services.modeUsage)
    , m_windowSystem(*services.windowSystem)
    , m_notifications(*services.notifications)
    , m_scriptRunner(services.scriptRunner)
    , m_launcher(services.launcher)
    , m_errorBannerInView(std::move(services.errorBannerInView))
{
    // Any change of the extension's connection is a new connection (or none): its tab ids start over.
    connect(&m_bridge, &NativeMessagingBridge::extensionConnectedChanged, this, [this] { m_reportedTabIDs.clear(); });
    connect(&m_bridge, &NativeMessagingBridge::replyAfterTimeout, this, &ModeSwitcher::onReplyAfterTimeout);
}

ModeSwitcher::~ModeSwitcher() = default;

const PersistedState &ModeSwitcher::library() const
{
    return m_store.library();
}

const WorkMode *ModeSwitcher::findMode(const QUuid &id) const
{
    for (const WorkMode &mode : library().modes) {
        if (mode.id == id)
            return &mode;
    }
    return nullptr;
}

WorkMode *ModeSwitcher::findMode(PersistedState &library, const QUuid &id)
{
    for (WorkMode &mode : library.modes) {
        if (mode.id == id)
            return &mode;
    }
    return nullptr;
}

bool ModeSwitcher::selectedBrowserIsFrontmost() const
{
    const std::optional<WindowClass> active = m_windowSystem.activeWindowClass();
    return active && browserKindOfWindow(*active) == library().selectedBrowser;
}

void ModeSwitcher::setSwitching(bool value)
{
    if (m_switching == value)
        return;
    m_switching = value;
    if (value)
        m_switchHold = m_requests.hold();
    else
        m_switchHold.reset();
    emit switchingChanged();
}

OwnedTask<> ModeSwitcher::switchMode(QUuid modeID, std::optional<quint64> undoing)
{
    // A refusal is silent or a passing message for a switch of the user's own; an undo the user
    // asked for takes the library back all the same and says why the browser stays as it is.
    const auto refuse = [&](const QString &reason) {
        if (undoing)
            switchBackInLibrary(modeID, *undoing, reason, false);
        else if (!reason.isEmpty())
            m_store.showToast(reason);
    };
    // Right after start-up (a pending intent, a hot key) the browsers may not be discovered yet:
    // the switch waits for that first answer rather than call the browser missing.
    if (!m_connections.hasDiscovered()) {
        co_await SignalWait(&m_connections, &StoreConnections::refreshed, m_clock, discoveryWait);
    }
    if (m_preferences.value(PreferenceKeys::onboardingVersion) < 2 || !m_store.libraryIsOpen()) {
        refuse(undoing ? onboardingText : QString());
        co_return;
    }
    if (m_preferences.value(PreferenceKeys::managementPaused)) {
        refuse(pausedText);
        co_return;
    }
    if (m_switching) {
        // Only this waits: the step stays for the next undo.
        if (undoing)
            m_store.showToast(undoFailedText + switchRunningText);
        co_return;
    }
    const std::optional<BrowserConnection> connection = m_connections.selectedConnection();
    if (!connection || !connection->isInstalled) {
        refuse(notInstalledText);
        co_return;
    }
    const WorkMode *found = findMode(modeID);
    if (!found) {
        if (undoing) {
            // Nothing can take this step back any more; kept, it would stand before every older one.
            m_store.dropUndoPoint(*undoing);
            m_store.showError(undoFailedText + modeGoneText, StoreErrorKind::modeSwitch);
        }
        co_return;
    }
    const WorkMode target = *found;
    const WorkMode source = m_store.activeMode();
    m_store.clearError(StoreErrorKind::modeSwitch);
    // An offer of the switch before is about tabs this switch may change.
    m_store.setAddressOffer(std::nullopt);
    setSwitching(true);
    emit modeSwitchRequested(modeID);
    if (m_store.extensionServesSelectedBrowser())
        co_await runConnectorSwitch(target, source, undoing);
    else
        co_await runSwitchWithoutExtension(target, source, connection->kind, undoing);
}

void ModeSwitcher::switchBackInLibrary(const QUuid &modeID, quint64 undoing, const QString &reason, bool failed)
{
    const WorkMode *found = findMode(modeID);
    if (!found) {
        m_store.dropUndoPoint(undoing);
        m_store.showError(undoFailedText + modeGoneText, StoreErrorKind::modeSwitch);
        return;
    }
    // The way back is recorded as any switch is, after the switch it takes back, whose record and
    // snapshot stay; the step is used up, so the next undo goes further back.
    if (found->id != library().activeModeID) {
        performModeSwitch(*found);
        m_store.saveLibrary();
    }
    m_store.finishSwitchBack(undoing);
    if (failed)
        reportSwitchFailure(reason, true);
    else
        m_store.showToast(undoneInLibraryText + reason);
}

void ModeSwitcher::reportSwitchFailure(const QString &reason, bool undoing)
{
    const QString text = undoing ? undoneInLibraryText + reason : reason;
    m_store.setSwitchError(text);
    m_store.showToast(text);
    // A switch started from the browser, the toolbar, the widget or a link fails behind the
    // browser: the banner alone would go unseen.
    if (!m_errorBannerInView())
        notifySwitchFailure(text);
}

OwnedTask<> ModeSwitcher::configureBrowserPolicy(WorkMode mode)
{
    // The first-run library in place of one that could not be read has no policy of the user's.
    if (!m_store.libraryIsOpen())
        co_return;
    co_await m_requests.request(configurePolicy, SwitchPlan::policyParameters(mode));
}

// The library changes only once the browser shows the plan: tabs are merged into copies while
// the requests are under way, and applied together with the switch, with no wait between that and
// the save. Edits the user makes meanwhile stay; a failure before the apply changes nothing, and
// one after it takes back only what the switch added.
OwnedTask<> ModeSwitcher::runConnectorSwitch(WorkMode target, WorkMode source, std::optional<quint64> undoing)
{
    // Also runs when the frame goes because the switcher was destroyed during a wait: there is no
    // switcher to reset then.
    QPointer<ModeSwitcher> self(this);
    const auto finished = qScopeGuard([self] {
        if (self) {
            self->m_runningTransactionID.reset();
            self->setSwitching(false);
        }
    });
    const bool sameMode = target.id == source.id;
    // Both ends must still be in the library after every wait.
    const auto bothModesExist = [&] {
        if (!findMode(target.id) || !findMode(source.id))
            throw ModeSwitchError(ModeSwitchError::Kind::modeDeleted);
    };

    std::optional<QString> transactionID;
    QString failure;
    std::optional<AddressOffer> offer;
    bool committed = false;
    // What was applied to the library, to be taken back when the save or the commit fails.
    bool applied = false;
    std::optional<quint64> undoPoint;
    // Each end as it was before the switch changed it and as the switch left it, so that a
    // failure takes back that change alone.
    QList<std::pair<WorkMode, WorkMode>> changedModes;
    QUuid activeBefore;
    std::optional<PerformedSwitch> performed;
    // The browser may have opened a transaction whose answer never came.
    bool planTimedOut = false;
    bool saving = false;
    bool diskRefusedTheSave = false;
    // Re-applying the active mode (the widget's tap): the window's active tab, to front the window with.
    std::optional<QString> frontTabID;

    try {
        QList<BrowserTab> sourceTabs = source.tabs;
        // The ids this switch's reports add; remembered only once the library takes them.
        QSet<QString> sourceReported = m_reportedTabIDs.value(source.id);
        QSet<QString> targetReported;
        // The focused window is the source's only when the extension knows no window of the source:
        // a second window the user works in is never filed into the mode being left.
        if (selectedBrowserIsFrontmost()) {
            QJsonObject parameters = modeParameters(source.id);
            parameters.insert(onlyWhenUnknownKey, true);
            const QJsonObject adopted = co_await m_requests.request(adoptFocusedWindow, parameters);
            bothModesExist();
            std::optional<QList<BrowserTab>> merged;
            if (adoptedWindow(adopted))
                merged = SwitchPlan::merge(adopted.value(tabsKey), source.tabs, source.tabs.size(),
                    SwitchPlan::Side::source, sourceReported, m_clock.now());
            if (merged) {
                sourceTabs = std::move(*merged);
                sourceReported += SwitchPlan::nativeIDs(adopted.value(tabsKey));
            }
        }

        const QJsonObject plan = SwitchPlan::planParameters(target, source);
        QJsonObject reply;
        try {
            reply = co_await m_requests.request(applyPlan, plan);
        } catch (const NativeBridgeError &error) {
            planTimedOut = error.kind() == NativeBridgeError::Kind::timeout;
            // Nothing was sent: the user is told which mode cannot go and what to do about it.
            if (error.kind() == NativeBridgeError::Kind::requestTooLarge) {
                const ModeSwitchError tooLarge = ModeSwitchError::planTooLarge(target.name, error.requestSize());
                qCWarning(lcStore, "%s", qPrintable(tooLarge.description()));
                throw tooLarge;
            }
            throw;
        }
        if (const QJsonValue id = reply.value(transactionIDKey); id.isString())
            transactionID = id.toString();
        if (sameMode)
            frontTabID = activeTabID(reply.value(targetSnapshotKey));
        m_runningTransactionID = transactionID;
        bothModesExist();

        std::optional<QList<BrowserTab>> mergedSource;
        std::optional<QList<BrowserTab>> mergedTarget;
        const QDateTime now = m_clock.now();
        if (sameMode) {
            const QList<BrowserTab> known = target.tabs + sourceTabs;
            mergedTarget = SwitchPlan::merge(
                reply.value(targetSnapshotKey), known, target.tabs.size(), SwitchPlan::Side::target, {}, now);
            if (mergedTarget)
                targetReported = SwitchPlan::nativeIDs(reply.value(targetSnapshotKey));
            else if (sourceTabs != target.tabs)
                mergedTarget = sourceTabs; // what the adopt reported stands
        } else {
            mergedSource = SwitchPlan::merge(reply.value(sourceSnapshotKey), sourceTabs, sourceTabs.size(),
                SwitchPlan::Side::source, sourceReported, now);
            if (mergedSource)
                sourceReported += SwitchPlan::nativeIDs(reply.value(sourceSnapshotKey));
            else if (sourceTabs != source.tabs)
                mergedSource = sourceTabs;
            QList<BrowserTab> known = target.tabs;
            for (const BrowserTab &tab : source.tabs) {
                if (tab.role == TabRole::global)
                    known.append(tab);
            }
            mergedTarget = SwitchPlan::merge(
                reply.value(targetSnapshotKey), known, target.tabs.size(), SwitchPlan::Side::target, {}, now);
            if (mergedTarget)
                targetReported = SwitchPlan::nativeIDs(reply.value(targetSnapshotKey));
        }
        if (mergedTarget)
            offer = addressOffer(target.id, reply.value(targetSnapshotKey), *mergedTarget);

        const QJsonObject verified = co_await m_requests.request(verify, plan);
        if (verified.value(matchesKey) != QJsonValue(true)) {
            const std::optional<QString> address = SwitchPlan::unmatchedAddress(plan, reply.value(targetSnapshotKey));
            throw BrowserAdapterError::verificationFailed(address.value_or(QString()));
        }
        bothModesExist();

        // From here to the save nothing waits; the save itself waits for the writer.
        applied = true;
        const WorkMode sourceBefore = *findMode(source.id);
        const WorkMode targetBefore = *findMode(target.id);
        activeBefore = library().activeModeID;
        if (mergedSource)
            replaceTabs(source.id, *mergedSource);
        if (mergedTarget)
            replaceTabs(target.id, *mergedTarget);
        if (!sameMode) {
            // The switch's undo point names the mode left, for undo to switch the browser back to
            // it. Going back takes none, so a second undo goes further back instead of returning
            // to the mode just left.
            if (!undoing)
                undoPoint = m_store.takeSwitchUndoPoint(source.id);
            WorkMode switched = target;
            switched.tabs = findMode(target.id)->tabs;
            performed = performModeSwitch(switched);
        }
        changedModes.append({ sourceBefore, *findMode(source.id) });
        if (!sameMode)
            changedModes.append({ targetBefore, *findMode(target.id) });
        // The switch reports only once the library holding it is on disk.
        saving = true;
        co_await m_store.saveLibraryAwaited();
        saving = false;

        if (transactionID) {
            co_await m_requests.request(commitTransaction, transactionParameters(*transactionID));
        }
        committed = true;
        // Only now do the library's tabs carry these ids for good: a failed switch puts back tabs
        // whose ids may be an earlier run's, the very numbers this run reported.
        m_reportedTabIDs[source.id] += sourceReported;
        m_reportedTabIDs[target.id] += targetReported;
    } catch (...) {
        // An undo that fails goes back in the library all the same (below), which its own text says.
        failure = saving && !undoing ? unsavedSwitchText(std::current_exception()) : describe(std::current_exception());
        diskRefusedTheSave = saving && refusedByTheDisk(std::current_exception());
    }

    if (committed) {
        if (undoing)
            m_store.finishSwitchBack(*undoing);
        m_store.setAddressOffer(offer);
        if (const std::optional<QString> notice = SwitchPlan::tooLongNotice(target)) {
            qCWarning(lcStore, "%s", qPrintable(*notice));
            m_store.showError(*notice, StoreErrorKind::modeSwitch);
        }
        // The browser holds the new mode for good now: a policy that did not arrive is reported,
        // not a reason to undo the switch.
        QString policyFailure;
        try {
            if (const WorkMode *current = findMode(target.id))
                co_await configureBrowserPolicy(*current);
        } catch (...) {
            policyFailure = describe(std::current_exception());
        }
        if (!policyFailure.isEmpty())
            m_store.showError(policyFailure, StoreErrorKind::modeSwitch);
        // The mode was already active: what the user asked for is its window in front. Fronting
        // the tab that is active there brings the window forward as the browser itself does it,
        // which works where no other program may raise another's window (Wayland).
        if (sameMode && frontTabID) {
            QJsonObject parameters;
            parameters.insert(QStringLiteral("nativeID"), *frontTabID);
            try {
                co_await m_requests.request(activateTabMethod, parameters);
            } catch (...) {
                qCInfo(lcStore, "The mode's window was not brought forward: %s",
                    qPrintable(describe(std::current_exception())));
            }
        }
        co_return;
    }

    if (applied) {
        // Only what this switch did is taken back; the user's own edits of the meantime stay.
        if (undoPoint)
            m_store.dropUndoPoint(*undoPoint);
        const auto takeBack = [&](PersistedState &library) {
            for (const auto &[before, switched] : changedModes) {
                if (WorkMode *mode = findMode(library, before.id)) {
                    mode->tabs = SwitchTakeBack::tabs(before.tabs, switched.tabs, mode->tabs);
                    if (mode->updatedAt == switched.updatedAt)
                        mode->updatedAt = before.updatedAt;
                }
            }
            if (performed) {
                library.snapshots.removeIf([&](const Snapshot &shot) { return shot.id == performed->snapshotID; });
                library.history.removeIf([&](const HistoryEvent &event) { return event.id == performed->eventID; });
            }
        };
        m_store.changeLibrary([&](PersistedState &library) {
            takeBack(library);
            if (performed) {
                if (findMode(library, activeBefore))
                    library.activeModeID = activeBefore;
                // The source's own list above holds its temporary tabs again.
                library.inbox.removeIf([&](const BrowserTab &tab) { return performed->movedToInbox.contains(tab.id); });
            }
        });
        // Points the user took meanwhile hold the switch's tabs and records too: undoing to one of
        // them must not bring back a switch that never happened.
        if (undoPoint)
            m_store.changeUndoPointsAfter(*undoPoint, takeBack);
        if (diskRefusedTheSave) {
            // Most likely refused again, for the reason the switch's own text gives, with what to do:
            // awaited, so that the general text of a failed save does not come over it.
            try {
                co_await m_store.saveLibraryAwaited();
            } catch (...) {
                qCWarning(lcStore, "The library without the switch was not written either: %s",
                    qPrintable(describe(std::current_exception())));
            }
        } else {
            m_store.saveLibrary();
        }
    }
    if (transactionID) {
        try {
            const QJsonObject rolledBack = co_await m_requests.request(rollback, transactionParameters(*transactionID));
            takeRolledBackIDs(source.id, rolledBack);
        } catch (...) {
            qCWarning(lcStore, "Browser rollback failed: %s", qPrintable(describe(std::current_exception())));
        }
    }
    if (undoing)
        switchBackInLibrary(target.id, *undoing, failure, true);
    else
        reportSwitchFailure(failure, false);
    if (planTimedOut) {
        m_timedOutPlanSource = source.id;
        settleTimedOutPlan();
    }
}

} // namespace Quorvel
