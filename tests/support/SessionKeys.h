#pragma once

#include "platform/GlobalKeys.h"

namespace QuorvelTest {

// Global keys whose availability the test sets, as the desktop portal's late answer would; every
// position asked for is taken.
class SessionKeys final : public Quorvel::GlobalKeys {
public:
    Availability availability() const override { return m_availability; }
    QList<int> grab(const QList<int> &positions) override { return positions; }
    void answer(Availability availability)
    {
        m_availability = availability;
        Q_EMIT availabilityChanged();
    }

private:
    Availability m_availability = Availability::pending;
};

} // namespace QuorvelTest
