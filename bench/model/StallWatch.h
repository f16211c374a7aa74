#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <algorithm>
#include <ctime>

namespace Quorvel::Bench {

// The longest time the main thread went without turning its event loop, from a timer that asks
// to run every millisecond: as wall time, and as the main thread's own CPU time in that gap, which
// a machine busy with other work does not lengthen.
class StallWatch {
public:
    StallWatch()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const double cpu = threadCpuMs();
            m_longestMs = std::max(m_longestMs, m_sinceLast.nsecsElapsed() / 1e6);
            m_longestCpuMs = std::max(m_longestCpuMs, cpu - m_cpuAtLast);
            m_sinceLast.restart();
            m_cpuAtLast = cpu;
        });
    }
    void start()
    {
        m_sinceLast.start();
        m_cpuAtLast = threadCpuMs();
        m_timer.start();
    }
    void stop() { m_timer.stop(); }
    double longestMs() const { return m_longestMs; }
    double longestCpuMs() const { return m_longestCpuMs; }

private:
    static double threadCpuMs()
    {
        timespec now {};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
    }

    QTimer m_timer;
    QElapsedTimer m_sinceLast;
    double m_cpuAtLast = 0;
    double m_longestMs = 0;
    double m_longestCpuMs = 0;
};

} // namespace Quorvel::Bench
