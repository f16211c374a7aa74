#pragma once

#include <QString>
#include <QStringList>

namespace Quorvel {

// What a program's desktop entry says about it: the fields the desktop shows and the command line.
struct DesktopEntryFields {
    QString name;
    QString comment;
    QStringList command; // the program's absolute path, then its arguments
    QString categories; // "Utility;"; empty leaves the key out
};

// Starting at login through the XDG autostart folder ($XDG_CONFIG_HOME/autostart): one desktop
// entry per program, written whole (atomically, owner-only) and removed to stop.
namespace AutostartEntry {

QString directory();
QString path(const QString &fileName);

// The desktop entry's text; the command quoted by the rules of the Exec key.
QByteArray text(const DesktopEntryFields &fields);

// Throws FileError when the folder or the file cannot be written.
void write(const QString &fileName, const DesktopEntryFields &fields);
// True when no such entry is left (also when there was none).
bool remove(const QString &fileName);
bool exists(const QString &fileName);
// There and not switched off by the user (Hidden=true).
bool isEnabled(const QString &fileName);

} // namespace AutostartEntry

} // namespace Quorvel
