#pragma once

#include <QList>
#include <QString>
#include <QUuid>

namespace Quorvel {

// The desktop's own keyboard settings, where a key combination runs a command: Quorvel's entries
// there, one per mode, and only those. The user's other entries are never read or changed.
class DesktopShortcuts {
public:
    struct Shortcut {
        QUuid modeID;
        // What the desktop's keyboard settings list the entry as.
        QString name;
        QString command;
        // As Quorvel labels keys: "Ctrl+Alt+1".
        QString keys;

        bool operator==(const Shortcut &) const = default;
    };

    virtual ~DesktopShortcuts() = default;

    // Quorvel's entries as the desktop holds them now.
    virtual QList<Shortcut> registered() const = 0;
    // Quorvel's entries become exactly these (one per mode); every other entry stays as it is.
    virtual void replace(const QList<Shortcut> &shortcuts) = 0;
};

} // namespace Quorvel
