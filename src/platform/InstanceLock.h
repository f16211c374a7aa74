#pragma once

#include <QString>

namespace Quorvel {

// An exclusive flock on a file beside an instance's socket, held for as long as the object lives.
// The kernel drops it when its holder dies, however it dies, so a lock that cannot be taken is the
// one sure sign that a live process runs; a socket file proves nothing, as a killed instance leaves
// its file behind. The descriptor is closed on exec: a browser we start never inherits the lock.
class InstanceLock {
public:
    enum class State {
        held, // this object holds the lock
        heldElsewhere, // a live process holds it
        unavailable, // the file cannot be opened or locked at all (errorString says why)
    };

    // Tries once, without waiting.
    explicit InstanceLock(const QString &path);
    ~InstanceLock();

    InstanceLock(const InstanceLock &) = delete;
    InstanceLock &operator=(const InstanceLock &) = delete;

    State state() const { return m_state; }
    QString errorString() const { return m_error; }

private:
    int m_descriptor = -1;
    State m_state = State::unavailable;
    QString m_error;
};

} // namespace Quorvel
