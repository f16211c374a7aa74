#pragma once

#include <QObject>

namespace Quorvel {

class LaunchAtLogin;
class StoreContext;

// Starting with the desktop session, as the settings toggle shows it: always what the desktop
// holds.
class LaunchAtLoginToggle : public QObject {
    Q_OBJECT

public:
    LaunchAtLoginToggle(StoreContext &store, LaunchAtLogin &launchAtLogin, QObject *parent = nullptr);

    bool isEnabled() const { return m_enabled; }
    // Turns it on or off; the toggle then shows what the desktop holds, and the outcome comes as a
    // message (an error when the desktop refused).
    void setEnabled(bool enabled);

Q_SIGNALS:
    // Also when unchanged after a failure: a toggle the user flipped goes back.
    void enabledChanged();

private:
    StoreContext &m_store;
    LaunchAtLogin &m_launchAtLogin;
    bool m_enabled = false;
};

} // namespace Quorvel
