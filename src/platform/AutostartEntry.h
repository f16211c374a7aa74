#pragma once

#include <QString>
#include <QStringList>

namespace Quorvel {

// One XDG autostart entry ($XDG_CONFIG_HOME/autostart/<name>.desktop): a program the desktop
// session starts at login. Enabled while the file is there and not marked Hidden=true.
class AutostartEntry {
public:
    // fileName without a folder, e.g. "quorvel.desktop"; the folder comes from the XDG rules.
    explicit AutostartEntry(QString fileName);

    QString filePath() const;
    bool isEnabled() const;

    // Writes the entry (owner-only, replaced atomically). Throws FileError.
    void enable(const QString &name, const QString &program, const QStringList &arguments = {}) const;
    // Removes the entry; one that is not there is already disabled. Throws FileError.
    void disable() const;

    // The Exec value of a program and its arguments, quoted as the desktop entry rules require.
    static QString execLine(const QString &program, const QStringList &arguments);

private:
    QString m_fileName;
};

} // namespace Quorvel
