#pragma once

#include "onboarding/OnboardingDraftRepository.h"
#include "onboarding/OnboardingRecords.h"

#include <QObject>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace Quorvel {

// The wizard's draft file, read and written away from the interface thread: the key behind it may
// wait for the keyring, and the keyring may put up a prompt and wait for the user. The work runs
// one piece at a time, in the order asked; a draft still waiting to be written is replaced by a
// newer one, and a removal drops the writes queued before it. A failure is logged and never
// shown: the wizard works the same without its draft.
class OnboardingDraftWorker final : public QObject {
    Q_OBJECT

public:
    using RepositoryFactory = std::function<OnboardingDraftRepository()>;

    explicit OnboardingDraftWorker(RepositoryFactory repository, QObject *parent = nullptr);
    ~OnboardingDraftWorker() override;

    // Answers through loaded(): the stored draft, or nothing when there is none or it cannot be read.
    void load();
    void save(const OnboardingDraft &draft);
    void clear();

    // Whether something asked of it has not finished yet.
    bool isBusy() const { return m_outstanding > 0; }

    // Waits at most `bound` for every piece of work asked of any worker, also of workers already
    // gone, to be done on disk. False when the bound passed first.
    static bool finishPending(std::chrono::milliseconds bound);
    // Whether a draft is still to be written or removed, by any worker: a load is no change.
    static bool hasUnwrittenChange();

Q_SIGNALS:
    void loaded(const std::optional<OnboardingDraft> &draft);
    // Everything asked has finished.
    void idle();

private:
    struct Queue;

    void enqueue(int kind, std::optional<OnboardingDraft> draft);
    void finished(int count, const std::optional<std::optional<OnboardingDraft>> &loadedDraft);

    std::shared_ptr<Queue> m_queue;
    int m_outstanding = 0;
};

} // namespace Quorvel
