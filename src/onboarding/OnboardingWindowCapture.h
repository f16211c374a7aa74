#pragma once

#include "connectors/ChromeWindowSnapshot.h"
#include "model/Enums.h"

#include <QList>
#include <QString>

#include <optional>

namespace Quorvel {

class ProcessTable;
class ScriptRunner;

// How the wizard reads the selected browser's open windows. It says beforehand, per browser,
// whether a capture can work at all and why not, so the wizard can offer the window path only where
// it leads somewhere.
class OnboardingWindowCapture {
public:
    virtual ~OnboardingWindowCapture() = default;

    // Nothing when windows of this browser can be captured; otherwise the reason, as the user
    // reads it.
    virtual std::optional<QString> unavailableReason(BrowserKind browser) const = 0;
    // Every open window in the browser's order. Throws ChromeAutomationError or
    // BrowserAdapterError; never changes anything in the browser.
    virtual QList<ChromeWindowSnapshot> captureAllWindows(BrowserKind browser) = 0;
};

// Captures through the browsers' scripting backends. Firefox has none; a runner without a channel
// (this desktop's) can capture nothing and says so in its own words.
class ScriptedWindowCapture final : public OnboardingWindowCapture {
public:
    // The services default to the system's.
    explicit ScriptedWindowCapture(ScriptRunner *runner = nullptr, const ProcessTable *processes = nullptr);

    std::optional<QString> unavailableReason(BrowserKind browser) const override;
    QList<ChromeWindowSnapshot> captureAllWindows(BrowserKind browser) override;

private:
    ScriptRunner *m_runner;
    const ProcessTable *m_processes;
};

} // namespace Quorvel
