#pragma once

#include "platform/Clock.h"

#include <QMetaObject>
#include <QObject>

#include <chrono>
#include <coroutine>
#include <memory>
#include <optional>
#include <vector>

namespace Quorvel {

// How a wait for a signal ended.
enum class SignalWaitOutcome {
    emitted, // the signal came
    timedOut, // the time-out passed first
    senderGone, // the sender was destroyed first (or was none to begin with)
};

// `co_await SignalWait(sender, &Sender::signal)` suspends a coroutine until the first of: the
// signal, the optional time-out, the sender's destruction; it yields which one it was.
//
// The wait ends exactly once. The first event disconnects everything else before it resumes
// anything, so a signal emitted twice, or a time-out that falls due beside it, finds nothing left
// to call. The coroutine is resumed from the event loop, never from inside the emission or the
// sender's destructor, and it must look again at whatever it holds (a QPointer to its owner)
// after the wait, as after every suspension. Watching starts when the wait is built: a signal
// emitted before is not seen. The wait lives in the coroutine's frame; it belongs to the thread it
// was built on.
class SignalWait {
public:
    template<typename Sender, typename Signal>
    SignalWait(Sender *sender, Signal signal)
        : SignalWait(static_cast<QObject *>(sender))
    {
        if (!m_state->outcome) {
            State *state = m_state.get();
            m_state->connections.push_back(QObject::connect(
                sender, signal, m_state->context.get(), [state] { state->finish(SignalWaitOutcome::emitted); }));
        }
    }

    template<typename Sender, typename Signal>
    SignalWait(Sender *sender, Signal signal, Clock &clock, std::chrono::milliseconds timeout)
        : SignalWait(sender, signal)
    {
        if (!m_state->outcome) {
            State *state = m_state.get();
            m_state->timeout = clock.singleShot(timeout, [state] { state->finish(SignalWaitOutcome::timedOut); });
        }
    }

    // Movable, because the compiler may move the awaitable into the coroutine's frame; everything
    // the connections reach lives behind one pointer that stays put.
    SignalWait(SignalWait &&) noexcept = default;
    SignalWait &operator=(SignalWait &&) noexcept = default;
    ~SignalWait();

    bool await_ready() const noexcept { return m_state->outcome.has_value(); }
    void await_suspend(std::coroutine_handle<> awaiting) noexcept;
    SignalWaitOutcome await_resume() const noexcept { return *m_state->outcome; }

private:
    struct State {
        // Receives every connection, so that all of them end with the wait.
        std::unique_ptr<QObject> context;
        std::vector<QMetaObject::Connection> connections;
        std::unique_ptr<ClockTimer> timeout;
        std::optional<SignalWaitOutcome> outcome;
        std::coroutine_handle<> awaiting;

        void finish(SignalWaitOutcome ended);
        void resumeLater();
    };

    explicit SignalWait(QObject *sender);

    std::unique_ptr<State> m_state;
};

} // namespace Quorvel
