#pragma once

#include <QThreadPool>

#include <atomic>
#include <functional>
#include <utility>

namespace Quorvel {

namespace PoolStartParts {
// Every hand-over to a pool, over all pools.
inline std::atomic<unsigned long long> handOffs { 0 };
} // namespace PoolStartParts

// Starts task on pool. The pool hands it to a thread under a lock inside Qt, so the task sees
// everything written before this call; the release here and the acquire where the task begins
// state that order once more in our own code, where ThreadSanitizer, which cannot look inside Qt,
// sees it too.
template<typename Task> void startInPool(QThreadPool &pool, Task task)
{
    std::function<void()> begun = [task = std::move(task)]() mutable {
        PoolStartParts::handOffs.load(std::memory_order_acquire);
        task();
    };
    PoolStartParts::handOffs.fetch_add(1, std::memory_order_release);
    pool.start(std::move(begun));
}

} // namespace Quorvel
