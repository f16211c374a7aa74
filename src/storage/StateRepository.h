#pragma once

#include "model/Records.h"

#include <optional>

namespace Quorvel {

// The store's persistence port. load() returns nothing when no library was stored yet; both
// operations throw on failure.
class StateRepository {
public:
    virtual ~StateRepository() = default;

    virtual std::optional<PersistedState> load() = 0;
    virtual void save(const PersistedState &state) = 0;
};

// The store's fallback when the state file cannot be set up: loads nothing and keeps nothing.
class EphemeralRepository final : public StateRepository {
public:
    std::optional<PersistedState> load() override { return std::nullopt; }
    void save(const PersistedState &) override { }
};

} // namespace Quorvel
