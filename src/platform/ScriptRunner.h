#pragma once

#include "ScriptValue.h"

#include <QString>

#include <optional>

namespace Quorvel {

// What running one script gave: a result on success; on failure the system's own message when it
// gave one.
struct ScriptOutcome {
    std::optional<ScriptValue> result;
    std::optional<QString> errorMessage;

    bool succeeded() const { return result.has_value(); }
    static ScriptOutcome success(const ScriptValue &value) { return { value, std::nullopt }; }
    static ScriptOutcome failure(std::optional<QString> message) { return { std::nullopt, std::move(message) }; }
};

// The channel through which browser scripts are run. Callers build the script text and read the
// reply; the runner only carries them. Synchronous: run() blocks until the browser answered.
class ScriptRunner {
public:
    virtual ~ScriptRunner() = default;

    // False when this system has no way to run browser scripts at all.
    virtual bool isAvailable() const = 0;
    virtual ScriptOutcome run(const QString &source) = 0;

    // The runner of this system.
    static ScriptRunner &system();
};

// Linux browsers offer no scripting interface to another program, so every script fails with a
// message that says so; callers wrap it in their own error, exactly as they would a refusal.
class LinuxScriptRunner final : public ScriptRunner {
public:
    bool isAvailable() const override { return false; }
    ScriptOutcome run(const QString &source) override;

    static QString unavailableMessage();
};

} // namespace Quorvel
