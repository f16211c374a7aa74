#pragma once

#include "platform/PoolStart.h"

#include <QFuture>
#include <QPromise>
#include <QThreadPool>

#include <exception>
#include <memory>
#include <optional>
#include <utility>

namespace Quorvel {

// What a piece of work on the thread pool hands back: its value, or the error it threw (never
// rethrown on the worker, so nothing escapes the pool).
template<typename T> struct WorkOutcome {
    std::optional<T> value;
    std::exception_ptr error;
};

// Runs work on the global thread pool, for what would keep the main thread from its events: key
// derivation, the keyring (which may wait for the user to unlock it), large files. The work must
// own what it touches (copies, shared pointers): the caller may be gone before it ends. Awaiting
// the future from a coroutine resumes it on the main thread.
template<typename T, typename Work> QFuture<WorkOutcome<T>> runInPool(Work work)
{
    auto promise = std::make_shared<QPromise<WorkOutcome<T>>>();
    QFuture<WorkOutcome<T>> future = promise->future();
    promise->start();
    startInPool(*QThreadPool::globalInstance(), [promise, work = std::move(work)]() mutable {
        WorkOutcome<T> outcome;
        try {
            outcome.value = work();
        } catch (...) {
            outcome.error = std::current_exception();
        }
        promise->addResult(std::move(outcome));
        promise->finish();
    });
    return future;
}

} // namespace Quorvel
