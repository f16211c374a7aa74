// The switch as a transaction through the connector extension, step by step.

#include "ModeSwitcher.h"

#include "SwitchPlan.h"
#include "SwitchTakeBack.h"

#include "core/ExtensionRequests.h"
#include "core/StoreContext.h"
#include "core/StoreErrors.h"
#include "core/StoreLog.h"

#include "connectors/BrowserAdapterError.h"
#include "connectors/NativeBridgeError.h"
#include "platform/AtomicFile.h"
#include "platform/Clock.h"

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

// One connector switch under way: its two ends as they were when it was asked for (never read
// again from the library), and what each step learnt or changed, for the steps after it and for
// taking the switch back. It lives in runConnectorSwitch's frame; the steps take it by reference,
// as each is awaited there and ends before that frame does.
struct ModeSwitcher::ConnectorSwitch {
    ConnectorSwitch(WorkMode switchedTo, WorkMode left, std::optional<quint64> undoingStep)
        : target(std::move(switchedTo))
        , source(std::move(left))
        , undoing(undoingStep)
        , sourceTabs(source.tabs)
    {
    }

    bool sameMode() const { return target.id == source.id; }

    const WorkMode target;
    const WorkMode source;
    const std::optional<quint64> undoing;

    // The source's tabs with the focused window the extension adopted for it.
    QList<BrowserTab> sourceTabs;
    // The ids this switch's reports add; remembered only once the library takes them.
    QSet<QString> sourceReported;
    QSet<QString> targetReported;
    QJsonObject plan;
    // The applied plan's answer: the transaction and the windows of both ends.
    QJsonObject reply;
    std::optional<QString> transactionID;
    // Re-applying the active mode (the widget's tap): the window's active tab, to front the window with.
    std::optional<QString> frontTabID;
    // Each end's tabs as the browser showed them, when they are to replace the library's.
    std::optional<QList<BrowserTab>> mergedSource;
    std::optional<QList<BrowserTab>> mergedTarget;
    std::optional<AddressOffer> offer;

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
    bool committed = false;
    QString failure;
    bool diskRefusedTheSave = false;
};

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
    ConnectorSwitch run(std::move(target), std::move(source), undoing);
    run.sourceReported = m_reportedTabIDs.value(run.source.id);

    try {
        co_await adoptSourceWindow(run);
        co_await sendPlan(run);
        mergeReportedWindows(run);
        co_await verifyPlan(run);
        // From here to the save nothing waits; the save itself waits for the writer.
        applyToLibrary(run);
        co_await saveSwitchedLibrary(run);
        co_await commitSwitch(run);
    } catch (...) {
        // An undo that fails goes back in the library all the same (below), which its own text says.
        run.failure = run.saving && !run.undoing ? unsavedSwitchText(std::current_exception())
                                                 : describe(std::current_exception());
        run.diskRefusedTheSave = run.saving && refusedByTheDisk(std::current_exception());
    }

    if (run.committed) {
        announceCommittedSwitch(run);
        co_await sendTargetPolicy(run);
        co_await frontModeWindow(run);
        co_return;
    }
    if (run.applied)
        co_await takeBackFromLibrary(run);
    co_await rollBackBrowser(run);
    reportFailedSwitch(run);
}

// Both ends must still be in the library after every wait: throws ModeSwitchError when either went.
void ModeSwitcher::requireBothModes(const ConnectorSwitch &run) const
{
    if (!findMode(run.target.id) || !findMode(run.source.id))
        throw ModeSwitchError(ModeSwitchError::Kind::modeDeleted);
}

// When the selected browser is in front, its focused window is adopted as the source's, but only
// when the extension knows no window of the source: a second window the user works in is never
// filed into the mode being left. Fails on the extension's error or a mode deleted meanwhile.
OwnedTask<> ModeSwitcher::adoptSourceWindow(ConnectorSwitch &run)
{
    if (!selectedBrowserIsFrontmost())
        co_return;
    QJsonObject parameters = modeParameters(run.source.id);
    parameters.insert(onlyWhenUnknownKey, true);
    const QJsonObject adopted = co_await m_requests.request(adoptFocusedWindow, parameters);
    requireBothModes(run);
    std::optional<QList<BrowserTab>> merged;
    if (adoptedWindow(adopted))
        merged = SwitchPlan::merge(adopted.value(tabsKey), run.source.tabs, run.source.tabs.size(),
            SwitchPlan::Side::source, run.sourceReported, m_clock.now());
    if (merged) {
        run.sourceTabs = std::move(*merged);
        run.sourceReported += SwitchPlan::nativeIDs(adopted.value(tabsKey));
    }
}

// Has the browser apply the plan, which opens its transaction, and keeps the answer. Fails on the
// extension's error (a plan too large to send names the mode; a time-out is noted, the browser may
// hold the transaction open all the same) or a mode deleted meanwhile.
OwnedTask<> ModeSwitcher::sendPlan(ConnectorSwitch &run)
{
    run.plan = SwitchPlan::planParameters(run.target, run.source);
    try {
        run.reply = co_await m_requests.request(applyPlan, run.plan);
    } catch (const NativeBridgeError &error) {
        run.planTimedOut = error.kind() == NativeBridgeError::Kind::timeout;
        // Nothing was sent: the user is told which mode cannot go and what to do about it.
        if (error.kind() == NativeBridgeError::Kind::requestTooLarge) {
            const ModeSwitchError tooLarge = ModeSwitchError::planTooLarge(run.target.name, error.requestSize());
            qCWarning(lcStore, "%s", qPrintable(tooLarge.description()));
            throw tooLarge;
        }
        throw;
    }
    if (const QJsonValue id = run.reply.value(transactionIDKey); id.isString())
        run.transactionID = id.toString();
    if (run.sameMode())
        run.frontTabID = activeTabID(run.reply.value(targetSnapshotKey));
    m_runningTransactionID = run.transactionID;
    requireBothModes(run);
}

// Merges the windows the applied plan reported into copies of both ends' tabs, and finds the
// target's pages that ended at other addresses. The same mode on both ends takes its window once,
// with what the adopt reported standing when the plan's report does not merge. Never fails.
void ModeSwitcher::mergeReportedWindows(ConnectorSwitch &run)
{
    const QDateTime now = m_clock.now();
    if (run.sameMode()) {
        const QList<BrowserTab> known = run.target.tabs + run.sourceTabs;
        run.mergedTarget = SwitchPlan::merge(
            run.reply.value(targetSnapshotKey), known, run.target.tabs.size(), SwitchPlan::Side::target, {}, now);
        if (run.mergedTarget)
            run.targetReported = SwitchPlan::nativeIDs(run.reply.value(targetSnapshotKey));
        else if (run.sourceTabs != run.target.tabs)
            run.mergedTarget = run.sourceTabs; // what the adopt reported stands
    } else {
        run.mergedSource = SwitchPlan::merge(run.reply.value(sourceSnapshotKey), run.sourceTabs, run.sourceTabs.size(),
            SwitchPlan::Side::source, run.sourceReported, now);
        if (run.mergedSource)
            run.sourceReported += SwitchPlan::nativeIDs(run.reply.value(sourceSnapshotKey));
        else if (run.sourceTabs != run.source.tabs)
            run.mergedSource = run.sourceTabs;
        QList<BrowserTab> known = run.target.tabs;
        for (const BrowserTab &tab : run.source.tabs) {
            if (tab.role == TabRole::global)
                known.append(tab);
        }
        run.mergedTarget = SwitchPlan::merge(
            run.reply.value(targetSnapshotKey), known, run.target.tabs.size(), SwitchPlan::Side::target, {}, now);
        if (run.mergedTarget)
            run.targetReported = SwitchPlan::nativeIDs(run.reply.value(targetSnapshotKey));
    }
    if (run.mergedTarget)
        run.offer = addressOffer(run.target.id, run.reply.value(targetSnapshotKey), *run.mergedTarget);
}

// Asks the browser whether it shows what the plan asked for. Fails on the extension's error, on a
// window that does not match (naming a page that went elsewhere when there is one) or on a mode
// deleted meanwhile.
OwnedTask<> ModeSwitcher::verifyPlan(ConnectorSwitch &run)
{
    const QJsonObject verified = co_await m_requests.request(verify, run.plan);
    if (verified.value(matchesKey) != QJsonValue(true)) {
        const std::optional<QString> address
            = SwitchPlan::unmatchedAddress(run.plan, run.reply.value(targetSnapshotKey));
        throw BrowserAdapterError::verificationFailed(address.value_or(QString()));
    }
    requireBothModes(run);
}

// Puts the merged tabs into both ends and, between two modes, performs the switch in the library
// under an undo point that names the mode left (a switch back takes none, so that a second undo
// goes further back instead of returning to the mode just left). Records what it changed, for a
// failure to take back. Waits for nothing and never fails.
void ModeSwitcher::applyToLibrary(ConnectorSwitch &run)
{
    run.applied = true;
    const WorkMode sourceBefore = *findMode(run.source.id);
    const WorkMode targetBefore = *findMode(run.target.id);
    run.activeBefore = library().activeModeID;
    if (run.mergedSource)
        replaceTabs(run.source.id, *run.mergedSource);
    if (run.mergedTarget)
        replaceTabs(run.target.id, *run.mergedTarget);
    if (!run.sameMode()) {
        if (!run.undoing)
            run.undoPoint = m_store.takeSwitchUndoPoint(run.source.id);
        WorkMode switched = run.target;
        switched.tabs = findMode(run.target.id)->tabs;
        run.performed = performModeSwitch(switched);
    }
    run.changedModes.append({ sourceBefore, *findMode(run.source.id) });
    if (!run.sameMode())
        run.changedModes.append({ targetBefore, *findMode(run.target.id) });
}

// The switch reports only once the library holding it is on disk. Fails when the save does (the
// failure's text then says what the disk refused).
OwnedTask<> ModeSwitcher::saveSwitchedLibrary(ConnectorSwitch &run)
{
    run.saving = true;
    co_await m_store.saveLibraryAwaited();
    run.saving = false;
}

// Commits the browser's transaction, when the plan opened one; from then on the switch holds for
// good. Fails on the extension's error.
OwnedTask<> ModeSwitcher::commitSwitch(ConnectorSwitch &run)
{
    if (run.transactionID) {
        co_await m_requests.request(commitTransaction, transactionParameters(*run.transactionID));
    }
    run.committed = true;
    // Only now do the library's tabs carry these ids for good: a failed switch puts back tabs
    // whose ids may be an earlier run's, the very numbers this run reported.
    m_reportedTabIDs[run.source.id] += run.sourceReported;
    m_reportedTabIDs[run.target.id] += run.targetReported;
}

// A committed switch: an undo uses up its step, and the user is offered the addresses the pages
// ended at and told of tabs the plan left out. Never fails.
void ModeSwitcher::announceCommittedSwitch(const ConnectorSwitch &run)
{
    if (run.undoing)
        m_store.finishSwitchBack(*run.undoing);
    m_store.setAddressOffer(run.offer);
    if (const std::optional<QString> notice = SwitchPlan::tooLongNotice(run.target)) {
        qCWarning(lcStore, "%s", qPrintable(*notice));
        m_store.showError(*notice, StoreErrorKind::modeSwitch);
    }
}

// Sends the target's focus policy as the library holds it now. The browser holds the new mode for
// good: a policy that did not arrive is reported, not a reason to undo the switch.
OwnedTask<> ModeSwitcher::sendTargetPolicy(const ConnectorSwitch &run)
{
    QString policyFailure;
    try {
        if (const WorkMode *current = findMode(run.target.id))
            co_await configureBrowserPolicy(*current);
    } catch (...) {
        policyFailure = describe(std::current_exception());
    }
    if (!policyFailure.isEmpty())
        m_store.showError(policyFailure, StoreErrorKind::modeSwitch);
}

// The mode was already active: what the user asked for is its window in front. Fronting the tab
// that is active there brings the window forward as the browser itself does it, which works where
// no other program may raise another's window (Wayland). A failure is only logged.
OwnedTask<> ModeSwitcher::frontModeWindow(const ConnectorSwitch &run)
{
    if (!run.sameMode() || !run.frontTabID)
        co_return;
    QJsonObject parameters;
    parameters.insert(QStringLiteral("nativeID"), *run.frontTabID);
    try {
        co_await m_requests.request(activateTabMethod, parameters);
    } catch (...) {
        qCInfo(
            lcStore, "The mode's window was not brought forward: %s", qPrintable(describe(std::current_exception())));
    }
}

// Takes back from the library only what this switch applied; the user's own edits of the
// meantime stay, in the library and in the undo points taken meanwhile. The library without the
// switch is saved; after a save the disk refused, that save is awaited, so that the general text
// of a failed save does not come over the switch's own. Never fails: a second refusal is logged.
OwnedTask<> ModeSwitcher::takeBackFromLibrary(const ConnectorSwitch &run)
{
    if (run.undoPoint)
        m_store.dropUndoPoint(*run.undoPoint);
    const auto takeBack = [&](PersistedState &library) {
        for (const auto &[before, switched] : run.changedModes) {
            if (WorkMode *mode = findMode(library, before.id)) {
                mode->tabs = SwitchTakeBack::tabs(before.tabs, switched.tabs, mode->tabs);
                if (mode->updatedAt == switched.updatedAt)
                    mode->updatedAt = before.updatedAt;
            }
        }
        if (run.performed) {
            library.snapshots.removeIf([&](const Snapshot &shot) { return shot.id == run.performed->snapshotID; });
            library.history.removeIf([&](const HistoryEvent &event) { return event.id == run.performed->eventID; });
        }
    };
    m_store.changeLibrary([&](PersistedState &library) {
        takeBack(library);
        if (run.performed) {
            if (findMode(library, run.activeBefore))
                library.activeModeID = run.activeBefore;
            // The source's own list above holds its temporary tabs again.
            library.inbox.removeIf([&](const BrowserTab &tab) { return run.performed->movedToInbox.contains(tab.id); });
        }
    });
    // Points the user took meanwhile hold the switch's tabs and records too: undoing to one of
    // them must not bring back a switch that never happened.
    if (run.undoPoint)
        m_store.changeUndoPointsAfter(*run.undoPoint, takeBack);
    if (!run.diskRefusedTheSave) {
        m_store.saveLibrary();
        co_return;
    }
    // Most likely refused again, for the reason the switch's own text gives, with what to do.
    try {
        co_await m_store.saveLibraryAwaited();
    } catch (...) {
        qCWarning(lcStore, "The library without the switch was not written either: %s",
            qPrintable(describe(std::current_exception())));
    }
}

// Rolls back the browser's transaction, when the plan opened one; the rows of the window it
// restored give the source's tabs the browser's ids. A failure is only logged: the extension keeps
// the transaction open and the recovery settles it.
OwnedTask<> ModeSwitcher::rollBackBrowser(const ConnectorSwitch &run)
{
    if (!run.transactionID)
        co_return;
    try {
        const QJsonObject rolledBack = co_await m_requests.request(rollback, transactionParameters(*run.transactionID));
        takeRolledBackIDs(run.source.id, rolledBack);
    } catch (...) {
        qCWarning(lcStore, "Browser rollback failed: %s", qPrintable(describe(std::current_exception())));
    }
}

// Tells the user why the switch did not happen; an undo goes back in the library all the same.
// After a plan that timed out, what the browser may still hold open is settled.
void ModeSwitcher::reportFailedSwitch(const ConnectorSwitch &run)
{
    if (run.undoing)
        switchBackInLibrary(run.target.id, *run.undoing, run.failure, true);
    else
        reportSwitchFailure(run.failure, false);
    if (run.planTimedOut) {
        m_timedOutPlanSource = run.source.id;
        settleTimedOutPlan();
    }
}

} // namespace Quorvel
