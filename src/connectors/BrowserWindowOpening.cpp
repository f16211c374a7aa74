#include "BrowserWindowOpening.h"

#include "BrowserWindowClass.h"

#include "platform/Clock.h"
#include "platform/ProcessLauncher.h"
#include "platform/WindowSystem.h"

#include <QLoggingCategory>

namespace Quorvel {

namespace {
Q_LOGGING_CATEGORY(openingLog, "quorvel.switcher")
}

BrowserWindowOpening::BrowserWindowOpening(BrowserKind browser, WindowSystem &windows, Clock &clock, QObject *parent)
    : QObject(parent)
    , m_browser(browser)
    , m_windows(windows)
    , m_clock(clock)
    , m_listsWindows(windows.listsWindows())
{
    if (m_listsWindows)
        m_before = browserWindows();
}

BrowserWindowOpening::~BrowserWindowOpening() = default;

QSet<std::uint32_t> BrowserWindowOpening::browserWindows()
{
    QSet<std::uint32_t> ids;
    for (const ClientWindow &window : m_windows.stackedWindows()) {
        if (browserKindOfWindow(window.windowClass) == m_browser)
            ids.insert(window.id);
    }
    return ids;
}

void BrowserWindowOpening::follow(std::unique_ptr<FollowedProcess> process, const QString &program)
{
    if (m_decided || m_process)
        return;
    m_process = std::move(process);
    m_program = program;
    if (m_listsWindows) {
        // A new window is mapped, which changes the stacking; its frame is announced as well.
        connect(&m_windows, &WindowSystem::activeWindowChanged, this, &BrowserWindowOpening::lookForNewWindow);
        connect(&m_windows, &WindowSystem::windowFramesChanged, this, &BrowserWindowOpening::lookForNewWindow);
        m_windowTimer = m_clock.singleShot(windowWait, [this] { decide(BrowserWindowSwitchError::noWindowShown()); });
    } else {
        m_runningTimer = m_clock.singleShot(runningWait, [this] { decide(std::nullopt); });
    }
    if (m_process->end())
        onProcessEnded();
    else
        connect(m_process.get(), &FollowedProcess::ended, this, &BrowserWindowOpening::onProcessEnded);
}

void BrowserWindowOpening::confirm()
{
    decide(std::nullopt);
}

void BrowserWindowOpening::lookForNewWindow()
{
    if (m_decided)
        return;
    const QSet<std::uint32_t> now = browserWindows();
    if (!(now - m_before).isEmpty()) {
        decide(std::nullopt);
        return;
    }
    // A window that has closed is forgotten: the system may give its id to the next window, which
    // may be the very one the browser opens.
    m_before &= now;
}

void BrowserWindowOpening::onProcessEnded()
{
    if (m_decided)
        return;
    const FollowedProcess::End &end = *m_process->end();
    if (!end.started) {
        decide(BrowserWindowSwitchError::automationFailed(QStringLiteral("Не удалось запустить ") + m_program + u'.'));
        return;
    }
    if (end.exitStatus != 0) {
        qCWarning(openingLog) << "Browser ended before it showed a window:" << m_program << end.lastErrorLine;
        decide(BrowserWindowSwitchError::browserExited(end.exitStatus, end.lastErrorLine));
        return;
    }
    // Handed over to a browser that runs already: its window decides, where one can be seen.
    if (!m_listsWindows)
        decide(std::nullopt);
    else
        lookForNewWindow();
}

void BrowserWindowOpening::decide(std::optional<BrowserWindowSwitchError> failure)
{
    if (m_decided)
        return;
    m_decided = true;
    m_failure = std::move(failure);
    // Nothing that comes later may reach a decision again.
    m_windowTimer.reset();
    m_runningTimer.reset();
    disconnect(&m_windows, nullptr, this, nullptr);
    if (m_process)
        disconnect(m_process.get(), nullptr, this, nullptr);
    emit decided();
}

} // namespace Quorvel
