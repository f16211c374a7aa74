#pragma once

#include <QString>

#include <stdexcept>

namespace Quorvel {

// Failures of the scripting backends of the Chromium family and of Safari.
class ChromeAutomationError : public std::runtime_error {
public:
    enum class Kind {
        script, // the script failed or was refused; message is the system's text
        notRunning, // the browser is not running
        noWindow, // no window to report, or a reply that is not a window row
        malformedResponse, // a tab address that does not parse
    };

    static ChromeAutomationError script(const QString &message);
    static ChromeAutomationError notRunning();
    static ChromeAutomationError noWindow();
    static ChromeAutomationError malformedResponse();

    Kind kind() const { return m_kind; }
    const QString &message() const { return m_message; }
    QString description() const;

private:
    ChromeAutomationError(Kind kind, QString message);

    Kind m_kind;
    QString m_message;
};

} // namespace Quorvel
