#pragma once

// A state repository whose load waits until the test opens its gate, as a keyring waits for the
// user to unlock it. The gate is shared, so the test still sees it after the store (which owns the
// repository) is gone.

#include "storage/StateRepository.h"

#include <atomic>
#include <chrono>
#include <future>
#include <memory>

namespace QuorvelTest {

struct LoadGate {
    std::atomic<int> loads = 0;
    std::atomic<bool> returned = false;
    std::promise<void> opening;
    std::shared_future<void> opened = opening.get_future().share();

    void open() { opening.set_value(); }
};

class GatedRepository final : public Quorvel::StateRepository {
public:
    GatedRepository(std::shared_ptr<LoadGate> gate, std::unique_ptr<Quorvel::StateRepository> inner)
        : m_gate(std::move(gate))
        , m_inner(std::move(inner))
    {
    }

    std::optional<Quorvel::PersistedState> load() override
    {
        ++m_gate->loads;
        // Bounded, so that a test gone wrong fails instead of hanging.
        m_gate->opened.wait_for(std::chrono::seconds(20));
        struct Returned {
            LoadGate &gate;
            ~Returned() { gate.returned = true; }
        } returned { *m_gate };
        return m_inner->load();
    }
    void save(const Quorvel::PersistedState &state) override { m_inner->save(state); }

private:
    std::shared_ptr<LoadGate> m_gate;
    std::unique_ptr<Quorvel::StateRepository> m_inner;
};

} // namespace QuorvelTest
