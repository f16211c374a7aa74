#include "ProcessLauncher.h"

#include <QLoggingCategory>
#include <QProcess>
#include <QStandardPaths>

namespace Quorvel {

namespace {
Q_LOGGING_CATEGORY(launchLog, "quorvel.launcher")
}

ProcessLauncher &ProcessLauncher::system()
{
    static SystemProcessLauncher launcher;
    return launcher;
}

bool SystemProcessLauncher::startDetached(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    const bool started = process.startDetached();
    if (!started)
        qCWarning(launchLog) << "Could not start" << program;
    return started;
}

QString findExecutableOnPath(const QStringList &names)
{
    for (const QString &name : names) {
        // A bare name only: a slash would let a table entry escape the PATH lookup.
        if (name.isEmpty() || name.contains(u'/'))
            continue;
        const QString path = QStandardPaths::findExecutable(name);
        if (!path.isEmpty())
            return path;
    }
    return {};
}

} // namespace Quorvel
