#include "GnomeIdleTime.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcGnomeIdle, "quorvel.idle")

namespace Quorvel {

namespace {

const QString monitorService = QStringLiteral("org.gnome.Mutter.IdleMonitor");
const QString monitorPath = QStringLiteral("/org/gnome/Mutter/IdleMonitor/Core");
const QString monitorInterface = QStringLiteral("org.gnome.Mutter.IdleMonitor");

} // namespace

GnomeIdleTime::GnomeIdleTime(const QDBusConnection &bus, QObject *parent)
    : QObject(parent)
    , m_bus(bus)
{
    if (!m_bus.isConnected()) {
        m_missing = true;
        return;
    }
    // The first answer says whether there is a monitor at all, before anyone reads.
    ask();
}

double GnomeIdleTime::idleSeconds()
{
    if (m_missing)
        return 0;
    const double last = m_seconds;
    ask();
    return last;
}

void GnomeIdleTime::ask()
{
    if (m_asking)
        return;
    m_asking = true;
    const QDBusMessage call
        = QDBusMessage::createMethodCall(monitorService, monitorPath, monitorInterface, QStringLiteral("GetIdletime"));
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *finished) {
        finished->deleteLater();
        m_asking = false;
        const QDBusMessage reply = finished->reply();
        const QVariant value = reply.arguments().value(0);
        if (reply.type() == QDBusMessage::ReplyMessage && value.userType() == QMetaType::ULongLong) {
            m_seconds = double(value.toULongLong()) / 1000.0;
            m_answeredOnce = true;
        } else if (!m_answeredOnce) {
            // No monitor in this session: nothing will tell the idle time.
            qCInfo(lcGnomeIdle, "No idle time: the desktop has no idle monitor (%s)", qPrintable(reply.errorMessage()));
            m_missing = true;
        } else {
            // A monitor that answered before and fails now (the shell restarting): the user is
            // taken as present until it answers again.
            m_seconds = 0;
        }
        Q_EMIT answered();
    });
}

} // namespace Quorvel
