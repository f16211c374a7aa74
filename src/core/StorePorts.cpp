/*
 * Supplies ports that do nothing: hot keys are ignored and launch at login stays off. Each none()
 * returns one shared instance, built on the first call.
 */
#include "StorePorts.h"

namespace Quorvel {

namespace {

class NoHotKeys final : public HotKeyRegistrar {
public:
    void update(const QList<WorkMode> &, std::function<void(const QUuid &)>) override { }
};

class NoLaunchAtLogin final : public LaunchAtLogin {
public:
    bool isEnabled() const override { return false; }
    void setEnabled(bool) override { }
};

} // namespace

HotKeyRegistrar &HotKeyRegistrar::none()
{
    static NoHotKeys instance;
    return instance;
}

LaunchAtLogin &LaunchAtLogin::none()
{
    static NoLaunchAtLogin instance;
    return instance;
}

} // namespace Quorvel
