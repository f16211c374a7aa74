#pragma once

namespace Quorvel {

// How long the user has left the keyboard and pointer alone.
class IdleTime {
public:
    virtual ~IdleTime() = default;

    // Seconds since the user's last input; 0 when the desktop does not tell.
    virtual double idleSeconds() = 0;

    // Always 0.
    static IdleTime &none();
};

// Idle as long as the test says.
class ManualIdleTime final : public IdleTime {
public:
    double idleSeconds() override { return m_seconds; }
    void setIdleSeconds(double seconds) { m_seconds = seconds; }

private:
    double m_seconds = 0;
};

} // namespace Quorvel
