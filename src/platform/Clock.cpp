#include "platform/Clock.h"

#include <QTimer>

#include <algorithm>
#include <limits>
#include <map>

namespace Quorvel {

namespace {

using std::chrono::milliseconds;

// Saturating, so that a huge delay means "not within reach" instead of overflowing; a negative
// step counts as none.
milliseconds later(milliseconds from, milliseconds step)
{
    step = std::max(step, milliseconds(0));
    return step > milliseconds::max() - from ? milliseconds::max() : from + step;
}

milliseconds steadyNow()
{
    return std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now().time_since_epoch());
}

class QtTimer final : public ClockTimer {
public:
    QtTimer(milliseconds delay, std::function<void()> callback)
        : m_due(later(steadyNow(), delay))
        , m_callback(std::move(callback))
    {
        m_timer.setSingleShot(true);
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { onTimeout(); });
        arm();
    }

private:
    // QTimer counts in int milliseconds (about 24.8 days) and refuses negative ones: a longer wait
    // runs in legs, an overdue one at once.
    void arm()
    {
        const milliseconds rest = std::max(m_due - steadyNow(), milliseconds(0));
        m_timer.start(int(std::min<milliseconds::rep>(rest.count(), std::numeric_limits<int>::max())));
    }

    void onTimeout()
    {
        if (steadyNow() < m_due) {
            arm();
            return;
        }
        // The callback may destroy this handle.
        const std::function<void()> callback = std::move(m_callback);
        callback();
    }

    QTimer m_timer;
    milliseconds m_due;
    std::function<void()> m_callback;
};

class SystemClock final : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTimeUtc(); }

    std::chrono::milliseconds monotonic() const override { return steadyNow(); }

    std::unique_ptr<ClockTimer> singleShot(std::chrono::milliseconds delay, std::function<void()> callback) override
    {
        return std::make_unique<QtTimer>(delay, std::move(callback));
    }
};

} // namespace

Clock &Clock::system()
{
    static SystemClock clock;
    return clock;
}

// Shared with the timer handles, which a test may well destroy after the clock.
struct ManualClock::State {
    struct Entry {
        std::chrono::milliseconds due;
        std::function<void()> callback;
        bool fired = false;
    };

    QDateTime now;
    std::chrono::milliseconds monotonic { 0 };
    quint64 nextId = 1;
    std::map<quint64, Entry> timers;

    // Never backwards, even when a callback advanced the clock past the step it fires in.
    void moveTo(std::chrono::milliseconds target)
    {
        target = std::max(target, monotonic);
        now = now.addMSecs((target - monotonic).count());
        monotonic = target;
    }
};

class ManualClock::Timer final : public ClockTimer {
public:
    Timer(std::weak_ptr<State> state, quint64 id)
        : m_state(std::move(state))
        , m_id(id)
    {
    }
    ~Timer() override
    {
        if (const auto state = m_state.lock())
            state->timers.erase(m_id);
    }

private:
    std::weak_ptr<State> m_state;
    quint64 m_id;
};

ManualClock::ManualClock(QDateTime start)
    : m_state(std::make_shared<State>())
{
    m_state->now = std::move(start);
}

QDateTime ManualClock::now() const
{
    return m_state->now;
}

std::chrono::milliseconds ManualClock::monotonic() const
{
    return m_state->monotonic;
}

std::unique_ptr<ClockTimer> ManualClock::singleShot(std::chrono::milliseconds delay, std::function<void()> callback)
{
    const quint64 id = m_state->nextId++;
    m_state->timers.emplace(id, State::Entry { later(m_state->monotonic, delay), std::move(callback) });
    return std::make_unique<Timer>(m_state, id);
}

void ManualClock::advance(std::chrono::milliseconds step)
{
    // Held here so that a callback destroying this clock cannot pull the state away mid-loop.
    const std::shared_ptr<State> state = m_state;
    const auto target = later(state->monotonic, step);
    // Fire due timers one at a time in due order (ties in creation order); a callback may add or
    // cancel timers, so look again after each one.
    for (;;) {
        auto next = state->timers.end();
        for (auto it = state->timers.begin(); it != state->timers.end(); ++it) {
            const State::Entry &entry = it->second;
            if (!entry.fired && entry.due <= target && (next == state->timers.end() || entry.due < next->second.due))
                next = it;
        }
        if (next == state->timers.end())
            break;
        state->moveTo(next->second.due);
        auto callback = std::move(next->second.callback);
        // The entry stays until its handle is destroyed, but it must not fire twice.
        next->second.fired = true;
        callback();
    }
    state->moveTo(target);
}

void ManualClock::setNow(const QDateTime &time)
{
    m_state->now = time;
}

int ManualClock::pendingTimers() const
{
    int count = 0;
    for (const auto &[id, entry] : m_state->timers)
        count += entry.fired ? 0 : 1;
    return count;
}

} // namespace Quorvel
