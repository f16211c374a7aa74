#include "TestEnvironment.h"

#include <QFile>

#include <stdexcept>

namespace QuorvelTest {

QString homeDirectory()
{
    return qEnvironmentVariable("HOME");
}

QString sourceFile(const QString &relativePath)
{
    return qEnvironmentVariable("QUORVEL_SOURCE_DIR") + QStringLiteral("/tests/") + relativePath;
}

QString builtProgram(const QString &name)
{
    return qEnvironmentVariable("QUORVEL_BINARY_DIR") + QStringLiteral("/bin/") + name;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    return file.readAll();
}

} // namespace QuorvelTest
