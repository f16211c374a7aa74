#include "platform/SignalWait.h"

#include <utility>

namespace Quorvel {

SignalWait::SignalWait(QObject *sender)
    : m_state(std::make_unique<State>())
{
    m_state->context = std::make_unique<QObject>();
    if (!sender) {
        m_state->outcome = SignalWaitOutcome::senderGone;
        return;
    }
    State *state = m_state.get();
    m_state->connections.push_back(QObject::connect(sender, &QObject::destroyed, m_state->context.get(),
        [state] { state->finish(SignalWaitOutcome::senderGone); }));
}

SignalWait::~SignalWait()
{
    // The context takes its connections and a resumption still queued for it along; the timer
    // handle cancels its callback.
    if (m_state)
        m_state->timeout.reset();
}

void SignalWait::await_suspend(std::coroutine_handle<> awaiting) noexcept
{
    m_state->awaiting = awaiting;
    if (m_state->outcome)
        m_state->resumeLater();
}

void SignalWait::State::finish(SignalWaitOutcome ended)
{
    if (outcome)
        return;
    outcome = ended;
    for (const QMetaObject::Connection &connection : connections)
        QObject::disconnect(connection);
    connections.clear();
    // The timer may be the caller: a fired single shot does not fire again, so its handle stays
    // until the wait itself ends.
    if (awaiting)
        resumeLater();
}

void SignalWait::State::resumeLater()
{
    QMetaObject::invokeMethod(
        context.get(),
        [this] {
            // Resuming may end the coroutine and destroy this wait: nothing of it is touched after.
            std::exchange(awaiting, {}).resume();
        },
        Qt::QueuedConnection);
}

} // namespace Quorvel
