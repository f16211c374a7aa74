#pragma once

#include "model/Records.h"

namespace Quorvel {

class Clock;

// The library a first start begins with: one mode, "Первый режим", active.
namespace EmptyStateFactory {

PersistedState make(const Clock &clock);
PersistedState make();

} // namespace EmptyStateFactory

} // namespace Quorvel
