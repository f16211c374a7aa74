/*
 * Builds the paths tests use from the environment and build-time constants, reads whole files,
 * throwing when one cannot be opened, and ends child processes.
 */
#include "TestEnvironment.h"

#include <QFile>
#include <QProcess>

#include <stdexcept>

namespace QuorvelTest {

QString homeDirectory()
{
    return qEnvironmentVariable("HOME");
}

QString sourceFile(const QString &relativePath)
{
    return QStringLiteral(QUORVEL_SOURCE_DIR "/tests/") + relativePath;
}

QString builtProgram(const QString &name)
{
    return QStringLiteral(QUORVEL_BINARY_DIR "/bin/") + name;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    return file.readAll();
}

void stopProgram(QProcess &process, int graceMs)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(graceMs)) {
        // The grace period ran out; waiting again after the kill lets QProcess notice the end
        // before the caller goes on.
        process.kill();
        process.waitForFinished();
    }
}

} // namespace QuorvelTest
