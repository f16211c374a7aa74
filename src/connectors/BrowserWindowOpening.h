#pragma once

#include "BrowserWindowSwitchError.h"

#include "model/Enums.h"

#include <QObject>
#include <QSet>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

namespace Quorvel {

class Clock;
class ClockTimer;
class FollowedProcess;
class WindowSystem;

// Follows a browser started to open a window until that is known to have worked or not. It worked
// when a window of the browser's class appears that was not shown before the start, or when the
// caller confirms it another way (the extension connected). It failed when the started program
// ends first with a status other than 0, or cannot be started, or nothing appears within
// windowWait. A browser that is running already takes the pages and its started copy ends at once
// with status 0: that only hands over, and the window it opens decides.
//
// Where no window list exists, a window cannot be seen: a program still running after
// runningWait, or ending with status 0, counts as having opened one.
//
// The outcome is decided once; whatever comes after (a window after a failure) changes nothing.
class BrowserWindowOpening final : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::seconds windowWait { 20 };
    static constexpr std::chrono::seconds runningWait { 5 };

    // Notes the browser's windows shown now; build it before the program starts.
    BrowserWindowOpening(BrowserKind browser, WindowSystem &windows, Clock &clock, QObject *parent = nullptr);
    ~BrowserWindowOpening() override;

    // Follows the started program; the waits start now.
    void follow(std::unique_ptr<FollowedProcess> process, const QString &program);
    // The browser is known to be up by other means.
    void confirm();

    bool isDecided() const { return m_decided; }
    // After a decision: empty when a window opened.
    const std::optional<BrowserWindowSwitchError> &failure() const { return m_failure; }

Q_SIGNALS:
    // Emitted once, when the outcome is known.
    void decided();

private:
    QSet<std::uint32_t> browserWindows();
    void lookForNewWindow();
    void onProcessEnded();
    void decide(std::optional<BrowserWindowSwitchError> failure);

    BrowserKind m_browser;
    WindowSystem &m_windows;
    Clock &m_clock;
    bool m_listsWindows = false;
    QSet<std::uint32_t> m_before;
    std::unique_ptr<FollowedProcess> m_process;
    QString m_program;
    std::unique_ptr<ClockTimer> m_windowTimer;
    std::unique_ptr<ClockTimer> m_runningTimer;
    bool m_decided = false;
    std::optional<BrowserWindowSwitchError> m_failure;
};

} // namespace Quorvel
