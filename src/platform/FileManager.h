#pragma once

#include <QDBusConnection>
#include <QString>

#include <functional>

class QObject;

namespace Quorvel::FileManager {

// Shows an item to the user in their file manager, selected in the folder that holds it, through
// org.freedesktop.FileManager1 on the session bus. When no file manager answers there (none runs
// and none can be started, or it refuses), `fallback` runs instead. Returns at once: the call and
// the fallback happen on `context`'s thread when the bus answers, and not at all once `context`
// is gone.
void showItem(const QString &path, QObject *context, std::function<void()> fallback,
    const QDBusConnection &bus = QDBusConnection::sessionBus());

// Whether a file manager runs on the session bus under org.freedesktop.FileManager1 or the bus can
// start one for that name. Answers once, on `context`'s thread, and not at all once it is gone.
void checkAvailable(QObject *context, std::function<void(bool available)> answer,
    const QDBusConnection &bus = QDBusConnection::sessionBus());

} // namespace Quorvel::FileManager
