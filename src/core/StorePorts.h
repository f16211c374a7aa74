#pragma once

#include "model/Records.h"

#include <QList>
#include <QUuid>

#include <functional>

namespace Quorvel {

// The system services the store drives but does not own the workings of. Each has a null
// implementation that does nothing, for a store without the desktop (tests, and until the service
// exists).

// Global hot keys for the first nine non-archived modes; pressing one calls the action with that
// mode's identifier. Every call replaces what the previous one registered.
class HotKeyRegistrar {
public:
    virtual ~HotKeyRegistrar() = default;
    virtual void update(const QList<WorkMode> &modes, std::function<void(const QUuid &)> action) = 0;

    static HotKeyRegistrar &none();
};

// Whether the application starts with the desktop session.
class LaunchAtLogin {
public:
    virtual ~LaunchAtLogin() = default;
    virtual bool isEnabled() const = 0;
    // Throws the error to show when the change could not be made.
    virtual void setEnabled(bool enabled) = 0;

    static LaunchAtLogin &none();
};

} // namespace Quorvel
