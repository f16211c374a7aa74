/*
 * Shows desktop notifications through the session's notification server, over D-Bus and without
 * blocking: each method is a coroutine that resumes when the reply arrives. A notification is sent
 * in two steps, first asking what the server can do, then passing it the text in a fitting form.
 * The number the server returns is kept under the caller's identifier, so a later notification
 * with that identifier replaces the earlier one.
 */
#include "DBusNotifications.h"

#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusServiceWatcher>
#include <QLoggingCategory>
#include <QVariantMap>

#include <qcoro/qcorodbuspendingcall.h>

namespace Quorvel {

namespace {

Q_LOGGING_CATEGORY(lcNotifications, "quorvel.notifications")

const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString path = QStringLiteral("/org/freedesktop/Notifications");
const QString interface = QStringLiteral("org.freedesktop.Notifications");

// Put to the bus itself, not to the notification server, so asking does not start one.
QDBusMessage nameHasOwnerCall()
{
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
        QStringLiteral("/org/freedesktop/DBus"), QStringLiteral("org.freedesktop.DBus"),
        QStringLiteral("NameHasOwner"));
    call << service;
    return call;
}

QDBusMessage notifyCall(uint replacesID, const QString &title, const QString &body)
{
    // The order and C++ types of the arguments make up the call's D-Bus signature, hence the
    // explicit qint32. A replacesID of 0 asks for a new notification.
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("Notify"));
    // No actions and no hints: the server's default sound and urgency; -1 lets it choose how long.
    call << QStringLiteral("Quorvel") << replacesID << QString() << title << body << QStringList() << QVariantMap()
         << qint32(-1);
    return call;
}

} // namespace

DBusNotifications::DBusNotifications(const QDBusConnection &bus, QObject *parent)
    : QObject(parent)
    , m_bus(bus)
{
    // A new server numbers its notifications afresh: an old number could name another program's.
    m_watcher = new QDBusServiceWatcher(service, m_bus, QDBusServiceWatcher::WatchForOwnerChange, this);
    // Runs on any change of owner, including the server merely leaving the bus.
    connect(m_watcher, &QDBusServiceWatcher::serviceOwnerChanged, this, [this] { m_lastNotificationIDs.clear(); });
}

// One pass over the original characters, so the ampersand of an inserted entity is not escaped
// again.
QString DBusNotifications::escapedBody(const QString &body)
{
    QString escaped;
    escaped.reserve(body.size());
    for (const QChar c : body) {
        if (c == QLatin1Char('&'))
            escaped += QLatin1StringView("&amp;");
        else if (c == QLatin1Char('<'))
            escaped += QLatin1StringView("&lt;");
        else if (c == QLatin1Char('>'))
            escaped += QLatin1StringView("&gt;");
        else
            escaped += c;
    }
    return escaped;
}

OwnedTask<bool> DBusNotifications::isAuthorised()
{
    if (!m_bus.isConnected())
        co_return false;
    const QDBusPendingCall pending = m_bus.asyncCall(nameHasOwnerCall());
    const QDBusMessage reply = co_await pending;
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        co_return false;
    co_return reply.arguments().constFirst().toBool();
}

// The strings are taken by value because the coroutine still uses them after its waits, when a
// caller's own may be gone.
OwnedTask<bool> DBusNotifications::notify(QString identifier, QString title, QString body)
{
    if (!m_bus.isConnected())
        co_return false;
    const QDBusPendingCall capabilitiesCall
        = m_bus.asyncCall(QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("GetCapabilities")));
    const QDBusMessage capabilities = co_await capabilitiesCall;
    // Without body-markup the server would show the entities literally. If this question fails,
    // the body goes out unescaped.
    if (capabilities.type() == QDBusMessage::ReplyMessage && !capabilities.arguments().isEmpty()
        && capabilities.arguments().constFirst().toStringList().contains(QLatin1StringView("body-markup")))
        body = escapedBody(body);

    // Looked up after the first wait, so numbers cleared meanwhile are not used. An unknown
    // identifier gives 0; if the server then answers 7, the next call sends 7.
    const QDBusPendingCall notifyPending
        = m_bus.asyncCall(notifyCall(m_lastNotificationIDs.value(identifier), title, body));
    const QDBusMessage reply = co_await notifyPending;
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        qCWarning(lcNotifications, "Notification not shown: %s", qPrintable(reply.errorMessage()));
        co_return false;
    }
    m_lastNotificationIDs.insert(identifier, reply.arguments().constFirst().toUInt());
    co_return true;
}

} // namespace Quorvel
