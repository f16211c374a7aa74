#pragma once

#include <QString>

#include <optional>
#include <stdexcept>

namespace Quorvel {

// Failures of switching browser windows without the connector extension.
class BrowserWindowSwitchError : public std::runtime_error {
public:
    enum class Kind {
        automationFailed, // the browser could not be driven; message is the system's text
        unsupportedBrowser, // no window path for this browser
        noRestorableTabs, // nothing in the target mode can be opened
        browserExited, // the started browser ended before it showed a window; message is the whole text
        noWindowShown, // the started browser showed no window in time
    };

    static BrowserWindowSwitchError automationFailed(const QString &message);
    static BrowserWindowSwitchError unsupportedBrowser();
    static BrowserWindowSwitchError noRestorableTabs();
    // exitStatus none: it crashed or was killed. lastErrorLine: what it last wrote to its error
    // output, when anything.
    static BrowserWindowSwitchError browserExited(std::optional<int> exitStatus, const QString &lastErrorLine);
    static BrowserWindowSwitchError noWindowShown();

    Kind kind() const { return m_kind; }
    const QString &message() const { return m_message; }
    QString description() const;

private:
    BrowserWindowSwitchError(Kind kind, QString message);

    Kind m_kind;
    QString m_message;
};

} // namespace Quorvel
