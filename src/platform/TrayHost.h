#pragma once

#include <QObject>

namespace Quorvel {

// Whether the desktop runs a host for programs' tray icons, followed while the application runs:
// a host may come later (a shell extension switched on) or go (the panel restarting).
class TrayHost : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    virtual bool isPresent() const = 0;

Q_SIGNALS:
    // Sent only when the answer changes.
    void presenceChanged(bool present);
};

} // namespace Quorvel
