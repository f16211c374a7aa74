#include "DesktopNotifications.h"

namespace Quorvel {

namespace {

class NoNotifications final : public DesktopNotifications {
public:
    QCoro::Task<bool> isAuthorised() override { co_return false; }
    QCoro::Task<bool> notify(QString, QString, QString) override { co_return false; }
};

} // namespace

DesktopNotifications &DesktopNotifications::none()
{
    static NoNotifications instance;
    return instance;
}

} // namespace Quorvel
