#pragma once

// A state repository that holds one save until the test opens its gate, as a slow disk holds a
// write, and the answers of a switch that bring it there. The gate is shared, so the test still
// sees it after the store (which owns the repository) is gone.

#include "ConnectedStore.h"

#include "platform/AtomicFile.h"
#include "storage/StateRepository.h"

#include <atomic>
#include <chrono>
#include <future>
#include <memory>

namespace QuorvelTest {

// Saves go through until the first one after `hold` is set; that one waits for the gate. With
// `refuseFromTheHeld`, it and every save after it are refused, as when the library's folder became
// unwritable meanwhile; otherwise it is written and `written` becomes ready.
struct SaveGate {
    bool refuseFromTheHeld = false;
    std::atomic<bool> hold = false;
    std::atomic<bool> held = false;
    std::atomic<bool> refusing = false;
    std::promise<void> opening;
    std::shared_future<void> opened = opening.get_future().share();
    std::promise<void> writing;
    std::shared_future<void> written = writing.get_future().share();
};

class HeldSaves final : public Quorvel::StateRepository {
public:
    HeldSaves(std::shared_ptr<SaveGate> gate, std::unique_ptr<Quorvel::StateRepository> inner)
        : m_gate(std::move(gate))
        , m_inner(std::move(inner))
    {
    }

    std::optional<Quorvel::PersistedState> load() override { return m_inner->load(); }
    void save(const Quorvel::PersistedState &state) override
    {
        const bool holding = m_gate->hold.exchange(false);
        if (holding) {
            if (m_gate->refuseFromTheHeld)
                m_gate->refusing = true;
            m_gate->held = true;
            // Bounded, so that a test gone wrong fails instead of hanging.
            m_gate->opened.wait_for(std::chrono::seconds(20));
        }
        if (m_gate->refusing)
            throw Quorvel::FileError("/state", "read-only folder");
        m_inner->save(state);
        if (holding)
            m_gate->writing.set_value();
    }

private:
    std::shared_ptr<SaveGate> m_gate;
    std::unique_ptr<Quorvel::StateRepository> m_inner;
};

// Answers the plan and the verification of the switch under way; the save that the verification
// brings is held. Returns once the gate holds it.
inline void answerUntilTheSaveIsHeld(ScriptedHost &host, const Answers &answers, SaveGate &gate)
{
    for (const QString &expected : { applyPlan, verify }) {
        const std::optional<QJsonObject> request = host.nextRequest();
        ASSERT_TRUE(request);
        ASSERT_EQ(request->value("method").toString(), expected);
        if (expected == verify)
            gate.hold = true;
        host.reply(request->value("id").toString(), answers.at(expected).result);
    }
    ASSERT_TRUE(waitUntil([&] { return bool(gate.held); }));
}

} // namespace QuorvelTest
