#pragma once

#include "platform/DesktopShortcuts.h"

#include <QObject>

namespace Quorvel {

class LibraryState;

// The mode keys written into the desktop's own keyboard settings, for a session whose desktop
// lends no global keys to programs. Nothing is written until the user asks for it (registerAll);
// from then on the entries follow the modes: a mode archived or deleted, or one that lost its key,
// loses its entry, and a renamed or renumbered mode's entry is rewritten. Modes added later wait
// for the user to ask again.
class ModeShortcutRegistration final : public QObject {
    Q_OBJECT

public:
    ModeShortcutRegistration(const LibraryState &library, DesktopShortcuts &shortcuts, QObject *parent = nullptr);

    // The entries the modes would have: one for each mode that is not archived and holds a key.
    QList<DesktopShortcuts::Shortcut> wanted() const;
    // Quorvel's entries in the desktop's settings now.
    const QList<DesktopShortcuts::Shortcut> &registered() const { return m_registered; }
    // Writes an entry for every mode that holds a key, the user having asked for it.
    void registerAll();

    // What a desktop shortcut runs to switch to the mode.
    static QString switchCommand(const QUuid &modeID);

Q_SIGNALS:
    void registeredChanged();

private:
    void follow();
    void write(const QList<DesktopShortcuts::Shortcut> &shortcuts);

    const LibraryState &m_library;
    DesktopShortcuts &m_shortcuts;
    QList<DesktopShortcuts::Shortcut> m_registered;
};

} // namespace Quorvel
