#pragma once

namespace Quorvel {

// How long the user has left the keyboard and pointer alone.
class IdleTime {
public:
    virtual ~IdleTime() = default;

    // Seconds since the user's last input; 0 when the desktop does not tell.
    virtual double idleSeconds() = 0;
    // Whether this session tells the idle time at all; where it does not, idleSeconds() is always
    // 0 and nothing that waits for the user to be away ever happens.
    virtual bool hasSource() const { return true; }

    // Always 0.
    static IdleTime &none();
};

// Idle as long as the test says.
class ManualIdleTime final : public IdleTime {
public:
    double idleSeconds() override { return m_seconds; }
    bool hasSource() const override { return m_hasSource; }
    void setHasSource(bool has) { m_hasSource = has; }
    void setIdleSeconds(double seconds) { m_seconds = seconds; }

private:
    double m_seconds = 0;
    bool m_hasSource = true;
};

} // namespace Quorvel
