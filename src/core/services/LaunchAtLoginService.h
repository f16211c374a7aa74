#pragma once

#include "core/StorePorts.h"

#include "platform/AutostartEntry.h"

#include <stdexcept>

namespace Quorvel {

class LaunchAtLoginError : public std::runtime_error {
public:
    LaunchAtLoginError();
    QString description() const;
};

// Launch at login as the desktop's autostart entry "quorvel.desktop", which starts the program
// given (the running Quorvel, by its absolute path).
class LaunchAtLoginService final : public LaunchAtLogin {
public:
    explicit LaunchAtLoginService(QString program);

    bool isEnabled() const override;
    // Turning on: any failure becomes LaunchAtLoginError. Turning off: the system's error as it is,
    // also when there is no entry to remove.
    void setEnabled(bool enabled) override;

    static QString fileName() { return QStringLiteral("quorvel.desktop"); }

private:
    QString m_program;
};

} // namespace Quorvel
