/*
 * Turns a set of fields into desktop entry text and keeps it as a file in the autostart folder. No
 * state is held between calls: each question about an entry goes back to the disk through path().
 * The command line is escaped in two layers, first argument by argument for the Exec key, then as
 * a whole like any other string value.
 */
#include "platform/AutostartEntry.h"

#include "platform/AtomicFile.h"
#include "platform/XdgPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace Quorvel::AutostartEntry {

namespace {

// A string value of a desktop entry: one line, with the escapes the format knows.
QString escapedValue(QString value)
{
    // Backslashes go first: done later, this would double the ones the other replacements add, and
    // a line break would read back as a backslash and an n.
    value.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    value.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    value.replace(QLatin1Char('\r'), QStringLiteral("\\r"));
    value.replace(QLatin1Char('\t'), QStringLiteral("\\t"));
    return value;
}

// An argument of the Exec key: quoted whenever it holds anything but plain characters, with the
// characters that stay special inside quotes escaped; the field codes' percent sign doubled.
QString execArgument(QString argument)
{
    argument.replace(QLatin1Char('%'), QStringLiteral("%%"));
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`=");
    // An empty argument needs its quotes too, or it would vanish between the joining spaces.
    const bool needsQuotes = argument.isEmpty()
        || std::any_of(argument.cbegin(), argument.cend(), [](QChar c) { return reserved.contains(c); });
    if (!needsQuotes)
        return argument;
    QString quoted;
    for (const QChar c : argument) {
        // With the second layer in text(), a$b becomes "a\$b" here and "a\\$b" in the file.
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

} // namespace

QString directory()
{
    return XdgPaths::configHome() + QStringLiteral("/autostart");
}

QString path(const QString &fileName)
{
    return directory() + QLatin1Char('/') + fileName;
}

QByteArray text(const DesktopEntryFields &fields)
{
    QStringList command;
    for (const QString &argument : fields.command)
        command.append(execArgument(argument));
    QString entry = QStringLiteral("[Desktop Entry]\nType=Application\n");
    entry += QStringLiteral("Name=") + escapedValue(fields.name) + QLatin1Char('\n');
    if (!fields.comment.isEmpty())
        entry += QStringLiteral("Comment=") + escapedValue(fields.comment) + QLatin1Char('\n');
    entry += QStringLiteral("Exec=") + escapedValue(command.join(QLatin1Char(' '))) + QLatin1Char('\n');
    if (!fields.categories.isEmpty())
        entry += QStringLiteral("Categories=") + fields.categories + QLatin1Char('\n');
    entry += QStringLiteral("Terminal=false\nX-GNOME-Autostart-enabled=true\n");
    return entry.toUtf8();
}

void write(const QString &fileName, const DesktopEntryFields &fields)
{
    // mkpath() also succeeds when the folder is already there. It must run before the write, whose
    // temporary file is created beside the target.
    if (!QDir().mkpath(directory()))
        throw FileError(directory(), QStringLiteral("cannot create the folder"));
    AtomicFile::write(path(fileName), text(fields));
}

bool remove(const QString &fileName)
{
    const QString target = path(fileName);
    return !QFileInfo::exists(target) || QFile::remove(target);
}

bool exists(const QString &fileName)
{
    return QFileInfo(path(fileName)).isFile();
}

bool isEnabled(const QString &fileName)
{
    // A missing or unreadable entry counts as not enabled, and only the first 64 KiB are searched.
    QFile file(path(fileName));
    if (!QFileInfo(file).isFile() || !file.open(QIODevice::ReadOnly))
        return false;
    // The desktop's own way to switch an entry off without deleting it.
    for (const QByteArray &line : file.read(64 * 1024).split('\n')) {
        if (line.trimmed() == "Hidden=true")
            return false;
    }
    return true;
}

} // namespace Quorvel::AutostartEntry
