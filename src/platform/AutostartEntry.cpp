#include "AutostartEntry.h"

#include "AtomicFile.h"
#include "XdgPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace Quorvel {

namespace {

// Inside double quotes the desktop entry rules escape ", `, $ and \ with a backslash; the value
// as a whole then escapes each backslash once more, and a literal % is written %%.
QString quoted(const QString &argument)
{
    QString inner;
    for (const QChar c : argument) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            inner += u'\\';
        inner += c;
    }
    inner.replace(u'\\', QStringLiteral("\\\\"));
    inner.replace(u'%', QStringLiteral("%%"));
    return u'"' + inner + u'"';
}

} // namespace

AutostartEntry::AutostartEntry(QString fileName)
    : m_fileName(std::move(fileName))
{
}

QString AutostartEntry::filePath() const
{
    return XdgPaths::configHome() + QStringLiteral("/autostart/") + m_fileName;
}

bool AutostartEntry::isEnabled() const
{
    QFile file(filePath());
    if (!QFileInfo(file).isFile() || !file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = file.read(64 * 1024);
    for (const QByteArray &line : text.split('\n')) {
        if (line.trimmed() == "Hidden=true")
            return false;
    }
    return true;
}

QString AutostartEntry::execLine(const QString &program, const QStringList &arguments)
{
    QStringList parts { quoted(program) };
    for (const QString &argument : arguments)
        parts.append(quoted(argument));
    return parts.join(u' ');
}

void AutostartEntry::enable(const QString &name, const QString &program, const QStringList &arguments) const
{
    // The desktop's own folder, shared with other programs' entries: made if missing, never
    // tightened.
    const QString folder = QFileInfo(filePath()).path();
    if (!QDir().mkpath(folder) || !QFileInfo(folder).isDir())
        throw FileError(folder, QStringLiteral("the autostart folder cannot be created"));
    const QString entry = QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=%2\nTerminal=false\n"
                                         "X-GNOME-Autostart-enabled=true\n")
                              .arg(name, execLine(program, arguments));
    AtomicFile::write(filePath(), entry.toUtf8());
}

void AutostartEntry::disable() const
{
    QFile file(filePath());
    if (!file.exists() && !QFileInfo(filePath()).isSymLink())
        return;
    if (!file.remove())
        throw FileError(filePath(), file.errorString());
}

} // namespace Quorvel
