#pragma once

#include <QObject>
#include <QPointer>

#include <qcoro/qcorotask.h>

#include <concepts>
#include <coroutine>
#include <exception>
#include <memory>
#include <type_traits>
#include <utility>
#include <variant>

namespace Quorvel {

template<typename T = void> class OwnedTask;

// What a plain QCoro task gets from awaiting an owned coroutine with a result whose owner was
// destroyed before it could finish: it has no result to give. One without a result just ends
// (wasAbandoned() tells), so that QCoro::waitFor, which never returns from an exception, returns.
class OwnerGoneError : public std::exception {
public:
    const char *what() const noexcept override { return "the coroutine's owner was destroyed before it finished"; }
};

namespace OwnedTaskParts {

// How an owned coroutine ended, shared between its frame and the task object handed to the
// caller: the frame frees itself when it ends, so whoever awaits it reads the outcome from here.
struct OwnedTaskState {
    bool ended = false;
    // Ended at a resumption that found its owner (or the coroutine it awaited) gone.
    bool abandoned = false;
    std::coroutine_handle<> continuation;
};

template<typename T> struct OwnedTaskResult : OwnedTaskState {
    std::variant<std::monostate, T, std::exception_ptr> result;
};

template<> struct OwnedTaskResult<void> : OwnedTaskState {
    std::exception_ptr error;
};

class OwnedPromiseBase;

// Stands in for the owned coroutine in whatever it awaits: the awaited thing resumes this, and
// this resumes the coroutine only when its owner is still there. One per suspension; it frees
// itself once it has run.
struct OwnerCheck {
    struct promise_type {
        OwnerCheck get_return_object() noexcept
        {
            return OwnerCheck { std::coroutine_handle<promise_type>::from_promise(*this) };
        }
        std::suspend_always initial_suspend() const noexcept { return {}; }
        std::suspend_never final_suspend() const noexcept { return {}; }
        void return_void() const noexcept { }
        void unhandled_exception() const noexcept { std::terminate(); }
    };
    std::coroutine_handle<promise_type> handle;
};

inline OwnerCheck checkOwnerThenResume(OwnedPromiseBase *promise);

template<typename A>
concept PlainAwaiter = requires(A a)
{
    {
        a.await_ready()
        } -> std::convertible_to<bool>;
    a.await_resume();
};

template<typename A>
concept HasMemberCoAwait = requires(A &&a)
{
    std::forward<A>(a).operator co_await();
};

template<typename A>
concept HasQCoroAwaiter = requires
{
    typename QCoro::detail::awaiter_type_t<std::remove_cvref_t<A>>;
};

// The promise's part that does not depend on the result type.
class OwnedPromiseBase {
public:
    // A member coroutine's first argument is its object: the owner is caught here, so that no
    // coroutine of this type can be written without it (anything but a QObject fails to convert).
    // Not a constraint: g++ 12 takes the class as incomplete in a coroutine defined in its body.
    template<typename Owner, typename... Args>
    explicit OwnedPromiseBase(Owner &owner, Args &...)
        : m_owner(const_cast<QObject *>(static_cast<const QObject *>(&owner)))
    {
    }

    // Wraps everything the coroutine awaits, so that each resumption looks at the owner first.
    template<typename Awaited> auto await_transform(Awaited &&awaited);

    // Called on the way back into the coroutine: resumes it, or ends it where it stands. Ending
    // destroys the frame (its locals' destructors run, as at a co_return) and resumes whoever
    // awaits it, which then ends as well or, if it is a plain task, gets OwnerGoneError.
    void resumeOrEnd()
    {
        const bool awaitedGone = m_awaitedAbandoned && *m_awaitedAbandoned;
        m_awaitedAbandoned = nullptr;
        if (m_owner && !awaitedGone)
            m_self.resume();
        else
            end();
    }

    bool mustEnd() const { return !m_owner || (m_awaitedAbandoned && *m_awaitedAbandoned); }

    void end()
    {
        const std::shared_ptr<OwnedTaskState> state = m_state;
        state->ended = true;
        state->abandoned = true;
        const std::coroutine_handle<> continuation = std::exchange(state->continuation, {});
        m_self.destroy();
        if (continuation)
            continuation.resume();
    }

    void watchAwaited(const bool *abandoned) { m_awaitedAbandoned = abandoned; }

    std::suspend_never initial_suspend() const noexcept { return {}; }

    auto final_suspend() const noexcept
    {
        struct Final {
            bool await_ready() const noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<> self) noexcept
            {
                // The frame goes now; what it returned is in the shared state.
                const std::shared_ptr<OwnedTaskState> state = std::move(m_state);
                state->ended = true;
                const std::coroutine_handle<> continuation = std::exchange(state->continuation, {});
                self.destroy();
                return continuation ? continuation : std::noop_coroutine();
            }
            void await_resume() const noexcept { }
            std::shared_ptr<OwnedTaskState> m_state;
        };
        return Final { m_state };
    }

protected:
    QPointer<QObject> m_owner;
    std::coroutine_handle<> m_self;
    std::shared_ptr<OwnedTaskState> m_state;
    // The abandoned flag of an owned coroutine this one awaits, while it awaits it.
    const bool *m_awaitedAbandoned = nullptr;
};

inline OwnerCheck checkOwnerThenResume(OwnedPromiseBase *promise)
{
    promise->resumeOrEnd();
    co_return;
}

// An awaiter of anything, seen through the owner check.
template<typename Inner> class OwnerCheckedAwaiter {
public:
    OwnerCheckedAwaiter(OwnedPromiseBase &promise, Inner inner, const bool *awaitedAbandoned = nullptr)
        : m_promise(promise)
        , m_inner(std::forward<Inner>(inner))
        , m_awaitedAbandoned(awaitedAbandoned)
    {
    }

    bool await_ready()
    {
        // An owner gone before the first suspension, or an awaited coroutine that already ended
        // without a result, ends this one even if there is nothing to wait for.
        m_promise.watchAwaited(m_awaitedAbandoned);
        if (m_promise.mustEnd())
            return false;
        m_promise.watchAwaited(nullptr);
        m_innerReady = m_inner.await_ready();
        return m_innerReady;
    }

    auto await_suspend(std::coroutine_handle<> self)
    {
        using Suspend = decltype(m_inner.await_suspend(self));
        if (m_promise.mustEnd()) {
            m_promise.end();
            return suspendResult<Suspend>();
        }
        m_promise.watchAwaited(m_awaitedAbandoned);
        const OwnerCheck check = checkOwnerThenResume(&m_promise);
        if constexpr (std::is_void_v<Suspend>) {
            m_inner.await_suspend(check.handle);
        } else if constexpr (std::is_same_v<Suspend, bool>) {
            if (!m_inner.await_suspend(check.handle)) {
                // Done at once: the check is not needed, the owner was there a moment ago.
                m_promise.watchAwaited(nullptr);
                check.handle.destroy();
                return false;
            }
            return true;
        } else {
            return std::coroutine_handle<>(m_inner.await_suspend(check.handle));
        }
    }

    decltype(auto) await_resume() { return m_inner.await_resume(); }

private:
    template<typename Suspend> static auto suspendResult()
    {
        if constexpr (std::is_void_v<Suspend>)
            return;
        else if constexpr (std::is_same_v<Suspend, bool>)
            return true;
        else
            return std::coroutine_handle<>(std::noop_coroutine());
    }

    OwnedPromiseBase &m_promise;
    Inner m_inner;
    const bool *m_awaitedAbandoned;
    bool m_innerReady = false;
};

template<typename T> class OwnedPromise;

} // namespace OwnedTaskParts

// The return type of a QObject's member coroutine that must not go on once its object is gone.
// Every co_await in it looks at the object when it resumes: if the object was destroyed meanwhile,
// the coroutine ends right there, as if it had reached a co_return (none of its code after the
// await runs, no catch block included), and whoever awaits it ends too. It starts at once, like
// QCoro::Task, and frees itself when it ends, whether or not the task object is still held.
template<typename T> class OwnedTask {
public:
    using promise_type = OwnedTaskParts::OwnedPromise<T>;
    using value_type = T;

    explicit OwnedTask(std::shared_ptr<OwnedTaskParts::OwnedTaskResult<T>> state)
        : m_state(std::move(state))
    {
    }
    OwnedTask(OwnedTask &&) noexcept = default;
    OwnedTask &operator=(OwnedTask &&) noexcept = default;
    OwnedTask(const OwnedTask &) = delete;
    OwnedTask &operator=(const OwnedTask &) = delete;

    bool isReady() const { return m_state->ended; }
    // Whether it ended because its owner went first.
    bool wasAbandoned() const { return m_state->abandoned; }

    class Awaiter {
    public:
        explicit Awaiter(std::shared_ptr<OwnedTaskParts::OwnedTaskResult<T>> state)
            : m_state(std::move(state))
        {
        }
        bool await_ready() const noexcept { return m_state->ended; }
        void await_suspend(std::coroutine_handle<> awaiting) noexcept { m_state->continuation = awaiting; }
        T await_resume()
        {
            if constexpr (std::is_void_v<T>) {
                if (m_state->error)
                    std::rethrow_exception(m_state->error);
            } else {
                if (m_state->abandoned)
                    throw OwnerGoneError();
                if (std::holds_alternative<std::exception_ptr>(m_state->result))
                    std::rethrow_exception(std::get<std::exception_ptr>(m_state->result));
                return std::move(std::get<T>(m_state->result));
            }
        }
        const bool *abandonedFlag() const { return &m_state->abandoned; }

    private:
        std::shared_ptr<OwnedTaskParts::OwnedTaskResult<T>> m_state;
    };

    Awaiter operator co_await() const noexcept { return Awaiter(m_state); }

private:
    std::shared_ptr<OwnedTaskParts::OwnedTaskResult<T>> m_state;
};

namespace OwnedTaskParts {

template<typename T> struct IsOwnedTask : std::false_type {
};
template<typename T> struct IsOwnedTask<OwnedTask<T>> : std::true_type {
};

template<typename Awaited> auto OwnedPromiseBase::await_transform(Awaited &&awaited)
{
    using Plain = std::remove_cvref_t<Awaited>;
    if constexpr (IsOwnedTask<Plain>::value) {
        auto inner = awaited.operator co_await();
        const bool *abandoned = inner.abandonedFlag();
        return OwnerCheckedAwaiter<decltype(inner)>(*this, std::move(inner), abandoned);
    } else if constexpr (HasQCoroAwaiter<Awaited>) {
        using Inner = QCoro::detail::awaiter_type_t<Plain>;
        return OwnerCheckedAwaiter<Inner>(*this, Inner { awaited });
    } else if constexpr (HasMemberCoAwait<Awaited>) {
        using Inner = decltype(std::forward<Awaited>(awaited).operator co_await());
        return OwnerCheckedAwaiter<Inner>(*this, std::forward<Awaited>(awaited).operator co_await());
    } else {
        static_assert(PlainAwaiter<Plain>, "not something a coroutine can await");
        // An awaiter named in the coroutine is used in place; a temporary one moves into the wait.
        using Inner = std::conditional_t<std::is_lvalue_reference_v<Awaited>, Awaited, Plain>;
        return OwnerCheckedAwaiter<Inner>(*this, std::forward<Awaited>(awaited));
    }
}

template<typename T> class OwnedPromise final : public OwnedPromiseBase {
public:
    template<typename Owner, typename... Args>
    explicit OwnedPromise(Owner &owner, Args &...args)
        : OwnedPromiseBase(owner, args...)
    {
        m_self = std::coroutine_handle<OwnedPromise>::from_promise(*this);
        m_state = m_result;
    }

    OwnedTask<T> get_return_object() { return OwnedTask<T>(m_result); }
    void unhandled_exception() { m_result->result = std::current_exception(); }
    template<typename U>
    requires std::convertible_to<U &&, T>
    void return_value(U &&value) { m_result->result.template emplace<T>(std::forward<U>(value)); }

private:
    std::shared_ptr<OwnedTaskResult<T>> m_result = std::make_shared<OwnedTaskResult<T>>();
};

template<> class OwnedPromise<void> final : public OwnedPromiseBase {
public:
    template<typename Owner, typename... Args>
    explicit OwnedPromise(Owner &owner, Args &...args)
        : OwnedPromiseBase(owner, args...)
    {
        m_self = std::coroutine_handle<OwnedPromise>::from_promise(*this);
        m_state = m_result;
    }

    OwnedTask<void> get_return_object() { return OwnedTask<void>(m_result); }
    void unhandled_exception() { m_result->error = std::current_exception(); }
    void return_void() const noexcept { }

private:
    std::shared_ptr<OwnedTaskResult<void>> m_result = std::make_shared<OwnedTaskResult<void>>();
};

} // namespace OwnedTaskParts

} // namespace Quorvel
