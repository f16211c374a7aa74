#pragma once

#include "OwnedTask.h"

#include <QString>

namespace Quorvel {

// The desktop's notification bubbles. Each notification is known by an identifier of ours: a
// later one under the same identifier takes the place of the earlier one. Every implementation is
// a QObject whose calls end, with no answer, when it is destroyed while they wait.
class DesktopNotifications {
public:
    virtual ~DesktopNotifications() = default;

    // Whether a notification would be shown now.
    virtual OwnedTask<bool> isAuthorised() = 0;
    // Shows the notification; false when it could not be handed over.
    virtual OwnedTask<bool> notify(QString identifier, QString title, QString body) = 0;

    // Never authorised, shows nothing.
    static DesktopNotifications &none();
};

} // namespace Quorvel
