#pragma once

#include "model/Records.h"

#include <QDateTime>
#include <QFuture>
#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace Quorvel {

class EncryptedICloudSyncService;
class StateRepository;

// One step back. A switch's step also names the mode it left: undoing it switches the browser
// back to that mode rather than putting back a library the browser no longer shows.
struct UndoPoint {
    PersistedState library;
    std::optional<QUuid> switchedFrom;
    quint64 serial = 0; // the step's identity while other steps come and go around it
};

// What one write of the library did. A write covers every save asked for up to its number: a
// save that waited in the queue when a newer one came is written as part of that newer one.
struct SaveOutcome {
    quint64 number = 0;
    std::exception_ptr libraryError; // empty: the library file holds this state now
    bool syncCopyAttempted = false;
    std::exception_ptr syncCopyError;
    // Asked for with readBack: the library as the file gives it back after the write.
    std::optional<PersistedState> readBack;
    std::exception_ptr readBackError;
    // A caller awaits this write and reports its outcome itself.
    bool awaited = false;
    bool syncCopyOnly = false; // the library file was not written: only the sync copy or the summary
    bool summaryOnly = false;
    bool callerReportsSyncCopy = false;
};

// The library's persistence: what is on disk as far as it knows, the undo stack, and the one
// writer thread that encodes, seals and writes the library, then the widget summary and the sync
// copy. The interface thread hands it a copy of the library (the containers are shared, so the
// copy costs a few reference counts) and goes on; writes happen one at a time in the order asked,
// and a save still waiting when a newer one comes is replaced by it. The keyring is asked only on
// the writer, so a keyring that waits for the user never holds up the window.
//
// Interface thread only, except for the writer inside. Destroying it while a write runs leaves
// that write (and the one queued behind it) to finish on its own; nothing comes back to a caller
// that went away.
class LibraryPersistence final : public QObject {
public:
    static constexpr qsizetype undoLimit = 20;

    struct Storage {
        std::shared_ptr<StateRepository> repository;
        std::shared_ptr<EncryptedICloudSyncService> syncCopy;
        QString dataDirectory; // the widget summary's folder; none is written when empty
    };
    struct Request {
        PersistedState library;
        QDateTime now; // the widget summary's time
        bool withSyncCopy = false;
        bool readBack = false; // load the file again after writing it
        // Only the sync copy is written (the library file is already this library): the sync
        // folder's own actions, kept in the writer's order.
        bool syncCopyOnly = false;
        // Only the widget summary is written: a library that has no file yet still shows in the
        // widget, in the writer's order with the saves that follow.
        bool summaryOnly = false;
        // The caller that awaits this save reports the sync copy's failure itself.
        bool callerReportsSyncCopy = false;
    };

    explicit LibraryPersistence(Storage storage, QObject *parent = nullptr);
    ~LibraryPersistence() override;

    // Receives the outcome of every write, on the interface thread, before any caller that
    // awaits it resumes.
    void setOutcomeHandler(std::function<void(const SaveOutcome &)> handler);

    // Queues a save; its outcome reaches the handler only.
    quint64 save(Request request);
    // Queues a save and hands back the outcome of the write that covered it. The caller must
    // hold a guard of its own object: the future finishes even when this one went away.
    QFuture<SaveOutcome> saveAwaited(Request request);

    // Whether a save asked for has not reached the disk yet (written or failed).
    bool hasUnwrittenSave() const;
    bool isWriting() const { return hasUnwrittenSave(); }
    // Blocks until the writer has nothing left or the bound passed; true when nothing is left.
    // Outcomes that came back meanwhile are handed over before it returns. For quitting and tests.
    bool finishPendingSaves(std::chrono::milliseconds bound);
    void waitForPendingSaves() { finishPendingSaves(std::chrono::hours(1)); }

    // Waits for every writer of this process, also those of persistence objects already gone, and
    // hands the live ones' outcomes over. For tests that look at the files.
    static void waitForEveryWriter();

    // The library as the last successful write left it on disk.
    const std::optional<PersistedState> &savedLibrary() const { return m_saved; }

    // Undo.
    quint64 pushUndoPoint(const PersistedState &library, std::optional<QUuid> switchedFrom);
    void dropUndoPoint(quint64 serial);
    // The library the step `serial` holds, the step taken out; none when it is gone.
    std::optional<PersistedState> takeUndoPoint(quint64 serial);
    // The library of the last step, the step used up. The browser still shows the active mode, so
    // it stays active when that library has it: a step taken before a switch must not make the
    // next switch treat the browser's window as another mode's.
    PersistedState takeLastUndoPoint(const QUuid &activeModeID);
    // Changes the libraries held by the steps taken after the step `serial`.
    void changeUndoPointsAfter(quint64 serial, const std::function<void(PersistedState &)> &change);
    QList<UndoPoint> &undoStack() { return m_undoStack; }
    const QList<UndoPoint> &undoStack() const { return m_undoStack; }

    // Test hook: the writer waits for this before each step of a write (the library, the summary,
    // the sync copy), given the step's number from 1. Not for the product.
    using StepHook = std::function<void(int step)>;
    void setStepHookForTesting(StepHook hook);

private:
    struct Shared;
    struct Job;
    quint64 enqueue(Request request, std::shared_ptr<QPromise<SaveOutcome>> waiter);
    void deliver(SaveOutcome outcome, QList<std::shared_ptr<QPromise<SaveOutcome>>> waiters, PersistedState written);

    std::shared_ptr<Shared> m_shared;
    std::function<void(const SaveOutcome &)> m_handler;
    std::optional<PersistedState> m_saved;
    quint64 m_requested = 0;
    quint64 m_delivered = 0;

    QList<UndoPoint> m_undoStack;
    quint64 m_undoPointsTaken = 0;
};

} // namespace Quorvel
