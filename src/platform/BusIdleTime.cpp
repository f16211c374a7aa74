#include "BusIdleTime.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QLoggingCategory>

#include <array>

Q_LOGGING_CATEGORY(lcBusIdle, "quorvel.idle")

namespace Quorvel {

namespace {

struct IdleSource {
    const char *service;
    const char *path;
    const char *interface;
    const char *method;
};

// In the order they are tried.
constexpr std::array<IdleSource, 2> idleSources { {
    { "org.gnome.Mutter.IdleMonitor", "/org/gnome/Mutter/IdleMonitor/Core", "org.gnome.Mutter.IdleMonitor",
        "GetIdletime" },
    { "org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver", "org.freedesktop.ScreenSaver",
        "GetSessionIdleTime" },
} };

// The monitor answers a 64-bit count, the screensaver a 32-bit one.
bool isCount(const QVariant &value)
{
    return value.userType() == QMetaType::ULongLong || value.userType() == QMetaType::UInt;
}

} // namespace

BusIdleTime::BusIdleTime(const QDBusConnection &bus, QObject *parent)
    : QObject(parent)
    , m_bus(bus)
{
    if (!m_bus.isConnected()) {
        m_missing = true;
        return;
    }
    // The first answer says whether there is a source at all, before anyone reads.
    ask();
}

double BusIdleTime::idleSeconds()
{
    if (m_missing)
        return 0;
    const double last = m_seconds;
    ask();
    return last;
}

void BusIdleTime::ask()
{
    if (m_asking)
        return;
    m_asking = true;
    const IdleSource &source = idleSources[std::size_t(m_source)];
    const QDBusMessage call = QDBusMessage::createMethodCall(QLatin1String(source.service), QLatin1String(source.path),
        QLatin1String(source.interface), QLatin1String(source.method));
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *finished) {
        finished->deleteLater();
        m_asking = false;
        const QDBusMessage reply = finished->reply();
        const QVariant value = reply.arguments().value(0);
        if (reply.type() == QDBusMessage::ReplyMessage && isCount(value)) {
            m_seconds = double(value.toULongLong()) / 1000.0;
            m_answeredOnce = true;
        } else if (!m_answeredOnce && m_source + 1 < int(idleSources.size())) {
            // Not this desktop's source: the next one is asked before anyone is told.
            ++m_source;
            ask();
            return;
        } else if (!m_answeredOnce) {
            // Nothing in this session tells the idle time.
            qCInfo(lcBusIdle, "No idle time: the desktop has no idle monitor (%s)", qPrintable(reply.errorMessage()));
            m_missing = true;
        } else {
            // A source that answered before and fails now (the shell restarting): the user is
            // taken as present until it answers again.
            m_seconds = 0;
        }
        Q_EMIT answered();
    });
}

} // namespace Quorvel
