/*
 * Writes the library on one background thread per persistence object and keeps the undo steps on
 * the interface thread. A save goes into a queue with a single slot; the writer takes it out, runs
 * write() without holding the mutex, and posts the outcome back as a queued event. On the
 * interface thread deliver() then updates the saved library, calls the handler and finishes the
 * waiting futures, in that order. Slot, busy flag and owner pointer are shared under one mutex;
 * the undo stack and the save counters belong to the interface thread and need no lock.
 */
#include "core/library/LibraryPersistence.h"

#include "core/StoreLog.h"
#include "core/library/WidgetSummaryPublisher.h"

#include "storage/EncryptedICloudSyncService.h"
#include "storage/StateRepository.h"

#include <QCoreApplication>
#include <QPromise>

#include <algorithm>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace Quorvel {

using Waiters = QList<std::shared_ptr<QPromise<SaveOutcome>>>;

struct LibraryPersistence::Job {
    quint64 number = 0;
    Request request;
    Waiters waiters;
};

// What the writer and the interface thread both hold. The writer keeps its own reference, so a
// write under way outlives the persistence object that asked for it.
struct LibraryPersistence::Shared {
    Storage storage;
    std::mutex mutex;
    std::condition_variable changed;
    std::optional<Job> queued;
    // Set in the same locked step that empties the slot, so nobody holding the mutex sees an idle
    // writer while a job is in hand.
    bool busy = false;
    bool stopping = false;
    LibraryPersistence *owner = nullptr; // cleared under the mutex before the owner goes
    StepHook stepHook;
    std::thread thread;
};

namespace {

// Runs on the interface thread from deliver(), or on the writer itself once the owner has gone.
void finish(const Waiters &waiters, const SaveOutcome &outcome)
{
    for (const std::shared_ptr<QPromise<SaveOutcome>> &waiter : waiters) {
        waiter->addResult(outcome);
        waiter->finish();
    }
}

// Runs on the writer thread with no lock held. Errors from the repository and the sync copy come
// back in the outcome instead of leaving the thread.
SaveOutcome write(const LibraryPersistence::Storage &storage, const LibraryPersistence::Request &request,
    const LibraryPersistence::StepHook &hook)
{
    const auto step = [&hook](int number) {
        if (hook)
            hook(number);
    };
    SaveOutcome outcome;
    const auto saveSyncCopy = [&] {
        outcome.syncCopyAttempted = true;
        try {
            storage.syncCopy->save(request.library, false);
        } catch (...) {
            outcome.syncCopyError = std::current_exception();
        }
    };
    // Partial requests return before step 1, so they do not call the step hook. Both flags can be
    // set once absorb() has merged two such requests; the summary then goes first.
    if (request.syncCopyOnly || request.summaryOnly) {
        if (request.summaryOnly && !storage.dataDirectory.isEmpty())
            WidgetSummaryPublisher::publish(request.library, request.now, storage.dataDirectory);
        if (request.syncCopyOnly)
            saveSyncCopy();
        return outcome;
    }
    step(1);
    try {
        storage.repository->save(request.library);
    } catch (...) {
        // A failed library write ends the job: the summary and the sync copy would otherwise show
        // a library the file does not hold.
        outcome.libraryError = std::current_exception();
        return outcome;
    }
    // Loaded before this thread can take another job, so no later save of this object has replaced
    // the file. A failed load is recorded on its own and does not stop the summary or the copy.
    if (request.readBack) {
        try {
            outcome.readBack = storage.repository->load();
        } catch (...) {
            outcome.readBackError = std::current_exception();
        }
    }
    step(2);
    if (!storage.dataDirectory.isEmpty())
        WidgetSummaryPublisher::publish(request.library, request.now, storage.dataDirectory);
    step(3);
    if (request.withSyncCopy && storage.syncCopy)
        saveSyncCopy();
    return outcome;
}

bool writesLibrary(const LibraryPersistence::Request &request)
{
    return !request.syncCopyOnly && !request.summaryOnly;
}

// A save that had not started is replaced by a newer one: the newer library holds everything the
// older would have written, and the newer save does whatever else the older was asked to.
void absorb(LibraryPersistence::Request &request, const LibraryPersistence::Request &older)
{
    // A waiting copy-only save followed by a plain save becomes one full write with withSyncCopy
    // set.
    request.withSyncCopy = request.withSyncCopy || older.withSyncCopy || older.syncCopyOnly;
    if (writesLibrary(request) || writesLibrary(older)) {
        request.syncCopyOnly = false;
        request.summaryOnly = false;
    } else {
        // Neither side needs the library file: a summary-only save over a waiting copy-only one
        // does both, with the newer library.
        request.syncCopyOnly = request.syncCopyOnly || older.syncCopyOnly;
        request.summaryOnly = request.summaryOnly || older.summaryOnly;
    }
    request.readBack = request.readBack || older.readBack;
    request.callerReportsSyncCopy = request.callerReportsSyncCopy || older.callerReportsSyncCopy;
}

// Every writer of the process, for waitForEveryWriter().
std::mutex writersMutex;
// Weak, so the list does not keep a finished writer's state alive; typed void because Shared is
// private to the class.
std::vector<std::weak_ptr<void>> writers;

} // namespace

LibraryPersistence::LibraryPersistence(Storage storage, QObject *parent)
    : QObject(parent)
    , m_shared(std::make_shared<Shared>())
{
    // Filled in before the thread starts. The writer reads storage without the mutex, so it must
    // not change afterwards.
    m_shared->storage = std::move(storage);
    m_shared->owner = this;
    {
        const std::lock_guard lock(writersMutex);
        std::erase_if(writers, [](const std::weak_ptr<void> &writer) { return writer.expired(); });
        writers.push_back(m_shared);
    }
    m_shared->thread = std::thread([shared = m_shared] {
        for (;;) {
            Job job;
            StepHook hook;
            {
                std::unique_lock lock(shared->mutex);
                // The slot is looked at before stopping: a save still queued when the owner goes
                // is written first, and the next pass ends the thread.
                shared->changed.wait(lock, [&] { return shared->queued || shared->stopping; });
                if (!shared->queued)
                    return;
                job = std::move(*shared->queued);
                shared->queued.reset();
                shared->busy = true;
                // Copied under the mutex, so a hook replaced during a write takes effect from the
                // next job.
                hook = shared->stepHook;
            }
            SaveOutcome outcome = write(shared->storage, job.request, hook);
            outcome.number = job.number;
            // Set for a summary-only write too, because deliver() reads it as "the library file
            // was not written".
            outcome.syncCopyOnly = job.request.syncCopyOnly || job.request.summaryOnly;
            outcome.summaryOnly = job.request.summaryOnly;
            outcome.callerReportsSyncCopy = job.request.callerReportsSyncCopy;
            outcome.awaited = !job.waiters.isEmpty();
            if (outcome.libraryError)
                qCWarning(lcStore, "Library write %llu failed", static_cast<unsigned long long>(job.number));
            std::lock_guard lock(shared->mutex);
            shared->busy = false;
            // Checked and posted under the mutex the destructor needs to clear owner, so the
            // receiver cannot vanish in between. Whoever then sees busy as false can rely on the
            // event being posted already.
            if (LibraryPersistence *owner = shared->owner) {
                // Posted events die with their receiver, so this never reaches an owner that went.
                QMetaObject::invokeMethod(
                    owner,
                    [owner, outcome, waiters = job.waiters, written = std::move(job.request.library)]() mutable {
                        owner->deliver(std::move(outcome), std::move(waiters), std::move(written));
                    },
                    Qt::QueuedConnection);
            } else {
                finish(job.waiters, outcome);
            }
            shared->changed.notify_all();
        }
    });
}

LibraryPersistence::~LibraryPersistence()
{
    bool idle = false;
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->owner = nullptr;
        m_shared->stopping = true;
        idle = !m_shared->busy && !m_shared->queued;
        m_shared->changed.notify_all();
    }
    // A write held up by the keyring must not hold up the window: it ends on its own, and quitting
    // waits for it within its own bound.
    if (idle)
        m_shared->thread.join();
    else
        m_shared->thread.detach();
}

void LibraryPersistence::setOutcomeHandler(std::function<void(const SaveOutcome &)> handler)
{
    m_handler = std::move(handler);
}

void LibraryPersistence::setStepHookForTesting(StepHook hook)
{
    std::lock_guard lock(m_shared->mutex);
    m_shared->stepHook = std::move(hook);
}

quint64 LibraryPersistence::save(Request request)
{
    return enqueue(std::move(request), nullptr);
}

QFuture<SaveOutcome> LibraryPersistence::saveAwaited(Request request)
{
    auto waiter = std::make_shared<QPromise<SaveOutcome>>();
    waiter->start();
    QFuture<SaveOutcome> future = waiter->future();
    enqueue(std::move(request), std::move(waiter));
    return future;
}

quint64 LibraryPersistence::enqueue(Request request, std::shared_ptr<QPromise<SaveOutcome>> waiter)
{
    // If save 2 waits while 1 is being written and 3 arrives, 3 takes over its slot and waiters,
    // and no outcome numbered 2 comes.
    const quint64 number = ++m_requested;
    std::lock_guard lock(m_shared->mutex);
    // The queued save has not started: whoever waits for it is told how the newer one went.
    Waiters waiters;
    if (std::optional<Job> &replaced = m_shared->queued) {
        waiters = std::move(replaced->waiters);
        absorb(request, replaced->request);
    }
    if (waiter)
        waiters.append(std::move(waiter));
    m_shared->queued = Job { number, std::move(request), std::move(waiters) };
    m_shared->changed.notify_all();
    return number;
}

void LibraryPersistence::deliver(SaveOutcome outcome, Waiters waiters, PersistedState written)
{
    m_delivered = outcome.number;
    // Updated before the handler runs, so savedLibrary() is current there. A failed or partial
    // write leaves the earlier value in place.
    if (!outcome.libraryError && !outcome.syncCopyOnly)
        m_saved = std::move(written);
    if (m_handler)
        m_handler(outcome);
    finish(waiters, outcome);
}

bool LibraryPersistence::hasUnwrittenSave() const
{
    // An outcome covers the lower numbers too: with 3 asked for, delivered 1 gives true and
    // delivered 3 gives false, even if 2 was merged away.
    return m_delivered < m_requested;
}

bool LibraryPersistence::finishPendingSaves(std::chrono::milliseconds bound)
{
    bool done = false;
    {
        // Released before the events are sent: a handler that saves again locks this mutex in
        // enqueue(), and one thread cannot lock it twice.
        std::unique_lock lock(m_shared->mutex);
        done = m_shared->changed.wait_for(lock, bound, [&] { return !m_shared->busy && !m_shared->queued; });
    }
    // The outcomes are posted to this thread; hand them over now rather than at the next turn.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    return done;
}

void LibraryPersistence::waitForEveryWriter()
{
    // Strong references keep the state of detached writers alive during the wait, which happens
    // after the list's own mutex is released.
    std::vector<std::shared_ptr<Shared>> live;
    {
        const std::lock_guard lock(writersMutex);
        for (const std::weak_ptr<void> &writer : writers) {
            if (std::shared_ptr<void> shared = writer.lock())
                live.push_back(std::static_pointer_cast<Shared>(shared));
        }
    }
    std::vector<LibraryPersistence *> owners;
    for (const std::shared_ptr<Shared> &shared : live) {
        std::unique_lock lock(shared->mutex);
        shared->changed.wait(lock, [&] { return !shared->busy && !shared->queued; });
        if (shared->owner)
            owners.push_back(shared->owner);
    }
    // Owners go only on this thread, so those seen above are still there.
    for (LibraryPersistence *owner : owners)
        QCoreApplication::sendPostedEvents(owner, QEvent::MetaCall);
}

quint64 LibraryPersistence::pushUndoPoint(const PersistedState &library, std::optional<QUuid> switchedFrom)
{
    // With 20 steps held, the oldest goes before the new one is added. Serials start at 1 and are
    // not reused after a step is dropped, so an old serial cannot name a newer step.
    if (m_undoStack.size() >= undoLimit)
        m_undoStack.removeFirst();
    m_undoStack.append(UndoPoint { library, switchedFrom, ++m_undoPointsTaken });
    return m_undoPointsTaken;
}

void LibraryPersistence::dropUndoPoint(quint64 serial)
{
    m_undoStack.removeIf([serial](const UndoPoint &point) { return point.serial == serial; });
}

std::optional<PersistedState> LibraryPersistence::takeUndoPoint(quint64 serial)
{
    const auto taken = std::find_if(
        m_undoStack.begin(), m_undoStack.end(), [serial](const UndoPoint &point) { return point.serial == serial; });
    if (taken == m_undoStack.end())
        return std::nullopt;
    // Moved out before the erase, which destroys the step and invalidates the iterator.
    PersistedState library = std::move(taken->library);
    m_undoStack.erase(taken);
    return library;
}

// Needs a step on the stack, since takeLast() has no empty case. If the step was taken in mode A
// and B is active now, the result has B active when it contains B, otherwise A.
PersistedState LibraryPersistence::takeLastUndoPoint(const QUuid &activeModeID)
{
    PersistedState restored = m_undoStack.takeLast().library;
    if (std::any_of(restored.modes.cbegin(), restored.modes.cend(),
            [&](const WorkMode &mode) { return mode.id == activeModeID; }))
        restored.activeModeID = activeModeID;
    return restored;
}

// Compares serials, not positions, so it works even when the named step is gone: with steps 4, 7
// and 9, serial 7 changes 9 alone.
void LibraryPersistence::changeUndoPointsAfter(quint64 serial, const std::function<void(PersistedState &)> &change)
{
    for (UndoPoint &point : m_undoStack) {
        if (point.serial > serial)
            change(point.library);
    }
}

} // namespace Quorvel
