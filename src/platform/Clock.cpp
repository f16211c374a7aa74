#include "platform/Clock.h"

#include <QTimer>

#include <QPointer>

namespace Quorvel {

namespace {

class QtTimer final : public ClockTimer {
public:
    QtTimer(std::chrono::milliseconds delay, std::function<void()> callback)
    {
        m_timer.setSingleShot(true);
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [callback = std::move(callback)] { callback(); });
        m_timer.start(delay);
    }

private:
    QTimer m_timer;
};

class SystemClock final : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTimeUtc(); }

    std::chrono::milliseconds monotonic() const override
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now().time_since_epoch());
    }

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

class ManualClock::Timer final : public ClockTimer {
public:
    Timer(ManualClock *clock, quint64 id) : m_clock(clock), m_id(id) {}
    ~Timer() override { m_clock->m_timers.erase(m_id); }

private:
    ManualClock *m_clock;
    quint64 m_id;
};

ManualClock::ManualClock(QDateTime start) : m_now(std::move(start)) {}

QDateTime ManualClock::now() const
{
    return m_now;
}

std::chrono::milliseconds ManualClock::monotonic() const
{
    return m_monotonic;
}

std::unique_ptr<ClockTimer> ManualClock::singleShot(std::chrono::milliseconds delay, std::function<void()> callback)
{
    const quint64 id = m_nextId++;
    m_timers.emplace(id, Entry{m_monotonic + delay, std::move(callback)});
    return std::make_unique<Timer>(this, id);
}

void ManualClock::advance(std::chrono::milliseconds step)
{
    const auto target = m_monotonic + step;
    // Fire due timers one at a time in due order (ties in creation order); a callback may add or
    // cancel timers, so look again after each one.
    for (;;) {
        auto next = m_timers.end();
        for (auto it = m_timers.begin(); it != m_timers.end(); ++it) {
            if (it->second.due <= target && (next == m_timers.end() || it->second.due < next->second.due))
                next = it;
        }
        if (next == m_timers.end())
            break;
        m_now = m_now.addMSecs((next->second.due - m_monotonic).count());
        m_monotonic = next->second.due;
        auto callback = std::move(next->second.callback);
        // The entry stays until its handle is destroyed, but it must not fire twice.
        next->second.due = std::chrono::milliseconds::max();
        callback();
    }
    m_now = m_now.addMSecs((target - m_monotonic).count());
    m_monotonic = target;
}

void ManualClock::setNow(const QDateTime &time)
{
    m_now = time;
}

int ManualClock::pendingTimers() const
{
    int count = 0;
    for (const auto &[id, entry] : m_timers)
        count += entry.due != std::chrono::milliseconds::max() ? 1 : 0;
    return count;
}

} // namespace Quorvel
