#include "onboarding/OnboardingWindowCapture.h"

#include "connectors/BrowserAdapterError.h"
#include "connectors/ChromeAutomationBackend.h"
#include "connectors/SafariAutomationBackend.h"
#include "platform/ProcessTable.h"
#include "platform/ScriptRunner.h"

namespace Quorvel {

ScriptedWindowCapture::ScriptedWindowCapture(ScriptRunner *runner, const ProcessTable *processes)
    : m_runner(runner ? runner : &ScriptRunner::system())
    , m_processes(processes ? processes : &ProcessTable::system())
{
}

std::optional<QString> ScriptedWindowCapture::unavailableReason(BrowserKind browser) const
{
    if (browser == BrowserKind::firefox)
        return BrowserAdapterError::connectorUnavailable().description();
    if (!m_runner->isAvailable())
        return LinuxScriptRunner::unavailableMessage();
    return std::nullopt;
}

QList<ChromeWindowSnapshot> ScriptedWindowCapture::captureAllWindows(BrowserKind browser)
{
    // Firefox is refused before any script runs; it has no scripting dictionary.
    if (browser == BrowserKind::firefox)
        throw BrowserAdapterError::connectorUnavailable();
    if (browser == BrowserKind::safari)
        return SafariAutomationBackend(m_runner, m_processes).captureAllWindows();
    return ChromeAutomationBackend(browser, m_runner, m_processes).captureAllWindows();
}

} // namespace Quorvel
