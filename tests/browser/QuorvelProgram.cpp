/*
 * Runs the built Quorvel as a child process and judges its progress by what it prints. Output and
 * errors arrive merged in one byte buffer, filled by the read signal while the event loop turns
 * and by log() on demand. Connections are counted by matching lines in that buffer, and start()
 * empties it, so counts begin at zero again after a restart. One-off runs get a process of their
 * own and share just the environment.
 */
#include "QuorvelProgram.h"

#include "TestEnvironment.h"

#include <QRegularExpression>
#include <QTest>

namespace QuorvelTest {

QProcessEnvironment QuorvelProgram::environment(const QString &binFolder, QProcessEnvironment desktop)
{
    QProcessEnvironment environment = std::move(desktop);
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    environment.insert(
        QStringLiteral("PATH"), binFolder + QLatin1Char(':') + environment.value(QStringLiteral("PATH")));
    // The bridge tells when the extension has connected.
    environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("quorvel.bridge.info=true"));
    return environment;
}

QuorvelProgram::QuorvelProgram(QProcessEnvironment environment)
    : m_environment(std::move(environment))
{
    m_process.setProcessEnvironment(m_environment);
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    QObject::connect(&m_process, &QProcess::readyReadStandardOutput, [this] { m_log += m_process.readAll(); });
}

QuorvelProgram::~QuorvelProgram()
{
    stop();
}

bool QuorvelProgram::start()
{
    m_log.clear();
    m_process.start(builtProgram(QStringLiteral("Quorvel")), {});
    return m_process.waitForStarted(30000);
}

void QuorvelProgram::stop()
{
    stopProgram(m_process, 30000);
}

QString QuorvelProgram::log()
{
    // Takes in what has arrived but not been signalled yet, so a count made right after is up to
    // date.
    m_log += m_process.readAll();
    return QString::fromUtf8(m_log);
}

int QuorvelProgram::extensionConnections()
{
    return int(log().count(QRegularExpression(QStringLiteral("Connector extension \\S+ connected"))));
}

bool QuorvelProgram::waitForExtension(int seen, int timeoutMs)
{
    // The wait also ends when the program exits, so a crash fails without using up the time-out.
    // The second check tells a new connection from such an exit.
    return QTest::qWaitFor([&] { return extensionConnections() > seen || !isRunning(); }, timeoutMs)
        && extensionConnections() > seen;
}

QuorvelProgram::Run QuorvelProgram::run(const QStringList &arguments, int timeoutMs) const
{
    QProcess process;
    process.setProcessEnvironment(m_environment);
    process.start(builtProgram(QStringLiteral("Quorvel")), arguments);
    Run result;
    // The event loop keeps turning meanwhile: the running program's log is read as it comes.
    const bool ended = QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, timeoutMs);
    // A run that had to be killed returns the untouched Run: exit code -1 and empty texts, the
    // same code as a crash gives below.
    if (!ended) {
        process.kill();
        process.waitForFinished();
        return result;
    }
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    result.err = QString::fromUtf8(process.readAllStandardError()).trimmed();
    return result;
}

QuorvelProgram::Run QuorvelProgram::switchTo(const QString &modeId) const
{
    return run({ QStringLiteral("--intent"), QStringLiteral("switch"), modeId });
}

} // namespace QuorvelTest
