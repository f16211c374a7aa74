/*
 * Provides the shared source-less IdleTime, built at the first none() call and kept until exit.
 */
#include "IdleTime.h"

namespace Quorvel {

namespace {

class NoIdleTime final : public IdleTime {
public:
    double idleSeconds() override { return 0; }
    bool hasSource() const override { return false; }
};

} // namespace

IdleTime &IdleTime::none()
{
    static NoIdleTime instance;
    return instance;
}

} // namespace Quorvel
