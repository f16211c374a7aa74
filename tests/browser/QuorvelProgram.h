#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace QuorvelTest {

// The real Quorvel program in the test's home, on the test's desktop, with a PATH whose
// "chromium" is the test's wrapper. Its log
// says when the connector extension has connected; requests reach it as a user's would, through
// a second start ("Quorvel --intent …").
class QuorvelProgram {
public:
    // The desktop's environment (an X11 session's) with binFolder first on PATH and no other
    // desktop services.
    static QProcessEnvironment environment(const QString &binFolder, QProcessEnvironment desktop);

    explicit QuorvelProgram(QProcessEnvironment environment);
    ~QuorvelProgram();
    QuorvelProgram(const QuorvelProgram &) = delete;
    QuorvelProgram &operator=(const QuorvelProgram &) = delete;

    bool start();
    // Ends it as the desktop does (SIGTERM) and waits.
    void stop();
    bool isRunning() const { return m_process.state() != QProcess::NotRunning; }

    // How many times the extension has completed its handshake so far.
    int extensionConnections();
    // Waits until the handshake has completed more than `seen` times.
    bool waitForExtension(int seen = 0, int timeoutMs = 30000);

    struct Run {
        int exitCode = -1;
        QString out;
        QString err;
    };
    // A second start of the program with these arguments, waited for.
    Run run(const QStringList &arguments, int timeoutMs = 60000) const;
    Run switchTo(const QString &modeId) const;

    // Everything the program logged so far.
    QString log();

private:
    QProcessEnvironment m_environment;
    QProcess m_process;
    QByteArray m_log;
};

} // namespace QuorvelTest
