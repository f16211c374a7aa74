#pragma once

#include <QDateTime>

#include <chrono>
#include <functional>
#include <memory>

namespace Quorvel {

// A pending one-shot callback; destroying the handle cancels it.
class ClockTimer {
public:
    virtual ~ClockTimer() = default;
};

// Wall time, a monotonic source and one-shot timers, injected wherever time is read so that tests
// can move time by hand instead of waiting.
class Clock {
public:
    virtual ~Clock() = default;

    // Current wall time in UTC.
    virtual QDateTime now() const = 0;
    // Monotonic time since an arbitrary fixed point.
    virtual std::chrono::milliseconds monotonic() const = 0;
    // Runs callback once on this thread's event loop after delay of monotonic time, unless the
    // returned handle is destroyed first.
    [[nodiscard]] virtual std::unique_ptr<ClockTimer> singleShot(
        std::chrono::milliseconds delay, std::function<void()> callback)
        = 0;

    // The process-wide clock backed by the system and QTimer.
    static Clock &system();
};

// A clock that moves only when told to. advance() runs every timer that falls due, in order.
// Timer handles may outlive the clock; destroying one afterwards does nothing.
class ManualClock final : public Clock {
public:
    explicit ManualClock(QDateTime start = QDateTime(QDate(2025, 3, 1), QTime(9, 30), Qt::UTC));

    QDateTime now() const override;
    std::chrono::milliseconds monotonic() const override;
    // A negative delay counts as none, as with QTimer.
    std::unique_ptr<ClockTimer> singleShot(std::chrono::milliseconds delay, std::function<void()> callback) override;

    // Monotonic time only moves forward: a negative step counts as none.
    void advance(std::chrono::milliseconds step);
    // Moves the wall time only (as when the user changes the system time).
    void setNow(const QDateTime &time);
    int pendingTimers() const;

private:
    class Timer;
    struct State;

    std::shared_ptr<State> m_state;
};

} // namespace Quorvel
