#pragma once

#include <QString>
#include <QStringList>

namespace QuorvelTest {

// GNOME's custom keyboard shortcuts as the desktop (or the user) sees them, on GSettings' memory
// backend of this process: nothing reaches the user's real settings. The first use switches the
// process to that backend; each test starts from an empty list (clear()).
namespace GnomeShortcutsSettings {

// False where GNOME's media-keys schema is not installed: the test is skipped then.
bool available();
// Empties the list and every entry named in it.
void clear();
QStringList entryPaths();
void setEntryPaths(const QStringList &paths);
// name, command or binding of the entry at the path.
QString value(const QString &path, const char *key);
void writeEntry(const QString &path, const QString &name, const QString &command, const QString &binding);

inline const QString base = QStringLiteral("/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/");

} // namespace GnomeShortcutsSettings

} // namespace QuorvelTest
