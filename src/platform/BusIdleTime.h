#pragma once

#include "IdleTime.h"

#include <QDBusConnection>
#include <QObject>

namespace Quorvel {

// The idle time a Wayland session tells on the session bus: GNOME's idle monitor
// (org.gnome.Mutter.IdleMonitor, GetIdletime), else the freedesktop screensaver that KDE Plasma and
// other desktops offer (org.freedesktop.ScreenSaver, GetSessionIdleTime). Both answer in
// milliseconds: the screensaver's interface calls its answer seconds, but KDE's, the one most
// sessions have, answers its idle timer's milliseconds. The interface thread never waits for the
// bus: each reading answers with the source's last answer and asks it again, so a reading is as
// old as the time since the one before (the automation pass reads once a minute, and idle rules
// count in minutes). The first source that answers is kept; where none answers (or a screensaver
// refuses the question, as KWin does on Wayland), the session has no source.
class BusIdleTime final : public QObject, public IdleTime {
    Q_OBJECT

public:
    explicit BusIdleTime(const QDBusConnection &bus = QDBusConnection::sessionBus(), QObject *parent = nullptr);

    double idleSeconds() override;
    // True until every source is known to be missing.
    bool hasSource() const override { return !m_missing; }

Q_SIGNALS:
    // The source answered a reading, or every source was found missing.
    void answered();

private:
    void ask();

    QDBusConnection m_bus;
    // The source asked: GNOME's monitor first, then the screensaver, until one has answered.
    int m_source = 0;
    double m_seconds = 0;
    bool m_asking = false;
    bool m_missing = false;
    bool m_answeredOnce = false;
};

} // namespace Quorvel
