/*
 * Provides the shared do-nothing implementation; it is a QObject because an OwnedTask coroutine
 * takes its object as owner, even when it never waits.
 */
#include "DesktopNotifications.h"

#include <QObject>

namespace Quorvel {

namespace {

class NoNotifications final : public QObject, public DesktopNotifications {
public:
    OwnedTask<bool> isAuthorised() override { co_return false; }
    OwnedTask<bool> notify(QString, QString, QString) override { co_return false; }
};

} // namespace

DesktopNotifications &DesktopNotifications::none()
{
    static NoNotifications instance;
    return instance;
}

} // namespace Quorvel
