#include "ModeShortcutRegistration.h"

#include "core/library/LibraryState.h"
#include "model/BoundedText.h"

namespace Quorvel {

ModeShortcutRegistration::ModeShortcutRegistration(
    const LibraryState &library, DesktopShortcuts &shortcuts, QObject *parent)
    : QObject(parent)
    , m_library(library)
    , m_shortcuts(shortcuts)
    , m_registered(shortcuts.registered())
{
    connect(&library, &LibraryState::stateChanged, this, &ModeShortcutRegistration::follow);
    connect(&library, &LibraryState::bootstrappedChanged, this, &ModeShortcutRegistration::follow);
}

QString ModeShortcutRegistration::switchCommand(const QUuid &modeID)
{
    return QStringLiteral("Quorvel --intent switch ") + modeID.toString(QUuid::WithoutBraces);
}

QList<DesktopShortcuts::Shortcut> ModeShortcutRegistration::wanted() const
{
    QList<DesktopShortcuts::Shortcut> shortcuts;
    for (const WorkMode &mode : m_library.state().modes) {
        // Modes past the ninth are labelled with a dash: they hold no key.
        if (mode.isArchived || !mode.shortcut.contains(QLatin1Char('+')))
            continue;
        shortcuts.append(
            { mode.id, QStringLiteral("Quorvel: ") + boundedText(mode.name), switchCommand(mode.id), mode.shortcut });
    }
    return shortcuts;
}

void ModeShortcutRegistration::registerAll()
{
    write(wanted());
}

void ModeShortcutRegistration::follow()
{
    // Before the library is open the store knows no modes yet: that is not every mode gone.
    if (m_registered.isEmpty() || !m_library.isBootstrapped())
        return;
    // The user may have removed or changed entries in the desktop's settings meanwhile: an entry
    // removed there stays removed.
    const QList<DesktopShortcuts::Shortcut> now = m_shortcuts.registered();
    if (now != m_registered) {
        m_registered = now;
        Q_EMIT registeredChanged();
    }
    QList<DesktopShortcuts::Shortcut> kept;
    for (const DesktopShortcuts::Shortcut &shortcut : wanted()) {
        if (std::any_of(m_registered.cbegin(), m_registered.cend(),
                [&shortcut](const auto &each) { return each.modeID == shortcut.modeID; }))
            kept.append(shortcut);
    }
    if (kept != m_registered)
        write(kept);
}

void ModeShortcutRegistration::write(const QList<DesktopShortcuts::Shortcut> &shortcuts)
{
    m_shortcuts.replace(shortcuts);
    m_registered = m_shortcuts.registered();
    Q_EMIT registeredChanged();
}

} // namespace Quorvel
