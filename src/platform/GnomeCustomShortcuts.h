#pragma once

#include "DesktopShortcuts.h"

#include <memory>

namespace Quorvel {

// GNOME's custom keyboard shortcuts, through GSettings: the list of entry paths in
// org.gnome.settings-daemon.plugins.media-keys custom-keybindings, and at each path a
// relocatable custom-keybinding with its name, command and binding. Quorvel's entries live under
// paths of their own (".../custom-keybindings/quorvel-<mode id>/"), which is how they are told from
// the user's. GSettings reads the desktop's database from memory and hands writes to it without
// waiting, so the interface thread may use this directly.
class GnomeCustomShortcuts final : public DesktopShortcuts {
public:
    // Where GNOME's schemas are installed; none elsewhere.
    static std::unique_ptr<GnomeCustomShortcuts> create();

    QList<Shortcut> registered() const override;
    void replace(const QList<Shortcut> &shortcuts) override;

    // "Ctrl+Alt+1" as GNOME writes a binding, "<Control><Alt>1", and back.
    static QString bindingFromKeys(const QString &keys);
    static QString keysFromBinding(const QString &binding);

private:
    GnomeCustomShortcuts() = default;
};

} // namespace Quorvel
