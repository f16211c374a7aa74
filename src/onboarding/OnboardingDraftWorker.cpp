/*
 * Runs loads, saves and removals of the draft on one background thread and reports back on the
 * interface thread. A request enters through enqueue(), which merges it into the worker's queue
 * and starts a runner if none is active; the runner takes pieces until the queue is empty and
 * posts each outcome to finished(). Worker and runner share ownership of the queue, so work
 * already asked for is still done after the worker is destroyed.
 */
#include "onboarding/OnboardingDraftWorker.h"

#include "platform/PoolStart.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QThreadPool>

#include <atomic>
#include <deque>

namespace Quorvel {

namespace {

Q_LOGGING_CATEGORY(lcDraft, "quorvel.onboarding")

enum Kind { loadKind, saveKind, clearKind };

// One thread for every wizard's draft, so that pieces of work never overtake each other. It is
// never waited for: a program that quits while the keyring holds a piece up does not hang on it.
QThreadPool &draftThread()
{
    // The pool is never deleted, because QThreadPool's destructor waits for running work. The
    // expiry of -1 keeps its thread from ending when idle.
    static QThreadPool *const pool = [] {
        auto *made = new QThreadPool;
        made->setMaxThreadCount(1);
        made->setExpiryTimeout(-1);
        return made;
    }();
    return *pool;
}

// Writes and removals queued or running, over every worker.
std::atomic<int> unwrittenPieces { 0 };

} // namespace

struct OnboardingDraftWorker::Queue {
    struct Piece {
        int kind;
        std::optional<OnboardingDraft> draft;
        int asked = 1; // how many requests this piece answers (replaced saves included)
    };

    // Guards pieces and running. The repository factory is set before a runner exists and is not
    // changed afterwards.
    QMutex lock;
    std::deque<Piece> pieces;
    // Set and cleared under the lock, together with the look at pieces. A new piece is thus either
    // seen by the current runner or starts another.
    bool running = false;
    RepositoryFactory repository;
};

OnboardingDraftWorker::OnboardingDraftWorker(RepositoryFactory repository, QObject *parent)
    : QObject(parent)
    , m_queue(std::make_shared<Queue>())
{
    m_queue->repository = std::move(repository);
}

OnboardingDraftWorker::~OnboardingDraftWorker() = default;

bool OnboardingDraftWorker::finishPending(std::chrono::milliseconds bound)
{
    // True means the work on the pool is done; the answers posted to the interface thread may
    // still be waiting there.
    return draftThread().waitForDone(int(bound.count()));
}

bool OnboardingDraftWorker::hasUnwrittenChange()
{
    return unwrittenPieces.load() > 0;
}

void OnboardingDraftWorker::load()
{
    enqueue(loadKind, std::nullopt);
}

void OnboardingDraftWorker::save(const OnboardingDraft &draft)
{
    enqueue(saveKind, draft);
}

void OnboardingDraftWorker::clear()
{
    enqueue(clearKind, std::nullopt);
}

void OnboardingDraftWorker::enqueue(int kind, std::optional<OnboardingDraft> draft)
{
    // Counts requests, not pieces; finished() takes off as many as the piece answered.
    ++m_outstanding;
    const std::shared_ptr<Queue> queue = m_queue;
    {
        const QMutexLocker locker(&queue->lock);
        std::deque<Queue::Piece> &pieces = queue->pieces;
        // Only the last piece may be replaced, since reaching further back would carry a save past
        // a load or a removal. Three saves in a row leave one piece with asked at 3, still counted
        // once in unwrittenPieces.
        if (kind == saveKind && !pieces.empty() && pieces.back().kind == saveKind) {
            pieces.back().draft = std::move(draft);
            ++pieces.back().asked;
        } else if (kind == clearKind) {
            // What would be written only to be removed is not written.
            int dropped = 0;
            // Stops at the first piece that is not a save. With a load and then a save that
            // answers 2 requests, a removal leaves the load and a clear piece with asked at 1 + 2
            // = 3.
            while (!pieces.empty() && pieces.back().kind == saveKind) {
                dropped += pieces.back().asked;
                pieces.pop_back();
                --unwrittenPieces;
            }
            pieces.push_back({ kind, std::nullopt, 1 + dropped });
            ++unwrittenPieces;
        } else {
            pieces.push_back({ kind, std::move(draft), 1 });
            if (kind == saveKind)
                ++unwrittenPieces;
        }
        if (queue->running)
            return;
        queue->running = true;
    }

    QPointer<OnboardingDraftWorker> self(this);
    startInPool(draftThread(), [queue, self] {
        for (;;) {
            Queue::Piece piece;
            {
                const QMutexLocker locker(&queue->lock);
                if (queue->pieces.empty()) {
                    queue->running = false;
                    return;
                }
                piece = std::move(queue->pieces.front());
                queue->pieces.pop_front();
            }
            // The outer optional tells whether this was a load, the inner one whether a draft was
            // found. A failed load sets the outer and leaves the inner empty, so loaded() is still
            // emitted.
            std::optional<std::optional<OnboardingDraft>> loadedDraft;
            try {
                // Built anew for each piece and inside the try, so a failing factory counts as a
                // failure of that piece and the runner goes on.
                OnboardingDraftRepository repository = queue->repository();
                switch (piece.kind) {
                case loadKind:
                    loadedDraft = repository.load();
                    break;
                case saveKind:
                    repository.save(*piece.draft);
                    break;
                case clearKind:
                    repository.clear();
                    break;
                }
            } catch (const std::exception &error) {
                // Indexed by Kind, so the words must keep the order load, save, clear.
                static const char *const verbs[] = { "restored", "saved", "removed" };
                qCWarning(lcDraft, "Onboarding draft not %s: %s", verbs[piece.kind], error.what());
                if (piece.kind == loadKind)
                    loadedDraft.emplace(std::nullopt);
            }
            // Lowered after a failure too, as the piece is not tried again.
            if (piece.kind != loadKind)
                --unwrittenPieces;
            // The answer is handed over on the interface thread, where the worker lives.
            QMetaObject::invokeMethod(QCoreApplication::instance(), [self, count = piece.asked, loadedDraft] {
                if (self)
                    self->finished(count, loadedDraft);
            });
        }
    });
}

void OnboardingDraftWorker::finished(int count, const std::optional<std::optional<OnboardingDraft>> &loadedDraft)
{
    m_outstanding -= count;
    if (loadedDraft)
        emit loaded(*loadedDraft);
    // Checked after loaded() is emitted: if a slot asks for more work, the count is above zero
    // again and idle() waits for it.
    if (m_outstanding == 0)
        emit idle();
}

} // namespace Quorvel
