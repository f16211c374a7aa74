#include "X11Session.h"

#include <QDeadlineTimer>
#include <QStandardPaths>
#include <QThread>

#include <optional>

namespace QuorvelTest {

namespace {
// Generous: on a loaded machine the server and the window manager take their time to come up.
constexpr int startTimeoutMs = 60000;

void stop(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(3000)) {
        process.kill();
        process.waitForFinished(3000);
    }
}
} // namespace

std::unique_ptr<X11Session> X11Session::start(WindowManager windowManager)
{
    for (const char *tool : { "Xvfb", "openbox", "xprop" }) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            return nullptr;
    }
    std::unique_ptr<X11Session> session(new X11Session);

    // -displayfd: the server picks a free display and writes its number once it accepts clients.
    session->m_server.setProgram(QStringLiteral("Xvfb"));
    session->m_server.setArguments({ QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
        QStringLiteral("0"), QStringLiteral("1280x800x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp") });
    session->m_server.setProcessChannelMode(QProcess::SeparateChannels);
    session->m_server.start();
    QDeadlineTimer deadline(startTimeoutMs);
    QByteArray number;
    while (!number.endsWith('\n') && !deadline.hasExpired()) {
        if (!session->m_server.waitForReadyRead(int(deadline.remainingTime())))
            break;
        number += session->m_server.readAllStandardOutput();
    }
    if (!number.endsWith('\n'))
        return nullptr;
    session->m_display = QLatin1Char(':') + QString::fromLatin1(number.trimmed());
    if (windowManager == WindowManager::none)
        return session;

    session->m_windowManager.setProgram(QStringLiteral("openbox"));
    session->m_windowManager.setArguments({ QStringLiteral("--sm-disable") });
    session->m_windowManager.setProcessEnvironment(session->environment());
    session->m_windowManager.setStandardOutputFile(QProcess::nullDevice());
    session->m_windowManager.setStandardErrorFile(QProcess::nullDevice());
    session->m_windowManager.start();
    while (!deadline.hasExpired()) {
        const std::optional<QString> check = session->run(
            QStringLiteral("xprop"), { QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK") });
        if (check && check->contains(QLatin1String("window id #")))
            return session;
        QThread::msleep(50);
    }
    return nullptr;
}

X11Session::~X11Session()
{
    stop(m_windowManager);
    stop(m_server);
}

QProcessEnvironment X11Session::environment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), m_display);
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    return environment;
}

std::optional<QString> X11Session::run(const QString &program, const QStringList &arguments, int timeoutMs) const
{
    QProcess process;
    process.setProcessEnvironment(environment());
    process.start(program, arguments);
    if (!process.waitForFinished(timeoutMs) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0) {
        process.kill();
        process.waitForFinished(1000);
        return std::nullopt;
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace QuorvelTest
