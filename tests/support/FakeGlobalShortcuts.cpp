/*
 * Grants sessions and records bindings, reporting each outcome as a Response signal on a request
 * path built from the caller's bus name and token. CreateSession and BindShortcuts both go through
 * answer(), and activate() then signals on the newest session.
 */
#include "FakeGlobalShortcuts.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>

QDBusArgument &operator<<(QDBusArgument &argument, const FakePortalShortcut &shortcut)
{
    // Both operators must stream the same fields in the same order, since that order fixes the
    // D-Bus signature.
    argument.beginStructure();
    argument << shortcut.id << shortcut.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, FakePortalShortcut &shortcut)
{
    argument.beginStructure();
    argument >> shortcut.id >> shortcut.properties;
    argument.endStructure();
    return argument;
}

namespace {

// The portal names each request after its caller's unique name. The programs under test talk on
// this process's own session-bus connection.
QString senderPart()
{
    // A unique name such as :1.42 becomes 1_42: the colon is dropped and dots are not allowed in
    // object paths.
    QString part = QDBusConnection::sessionBus().baseService().mid(1);
    part.replace(QLatin1Char('.'), QLatin1Char('_'));
    return part;
}

} // namespace

FakeGlobalShortcuts::FakeGlobalShortcuts(QObject *portal, const QDBusConnection &bus)
    : QDBusAbstractAdaptor(portal)
    , m_bus(bus)
{
    qDBusRegisterMetaType<FakePortalShortcut>();
    qDBusRegisterMetaType<QList<FakePortalShortcut>>();
}

void FakeGlobalShortcuts::activate(const QString &id)
{
    // Needs at least one CreateSession before it, because back() on an empty list is undefined.
    Q_EMIT Activated(m_sessions.back(), id, 1234, QVariantMap());
}

QDBusObjectPath FakeGlobalShortcuts::answer(const QVariantMap &options, const QVariantMap &results)
{
    const QString path = QStringLiteral("/org/freedesktop/portal/desktop/request/") + senderPart() + QLatin1Char('/')
        + options.value(QStringLiteral("handle_token")).toString();
    QDBusMessage response = QDBusMessage::createSignal(path, "org.freedesktop.portal.Request", "Response");
    // Code 0 means success, and the u suffix makes it the unsigned integer the signal's signature
    // calls for.
    response << 0u << results;
    m_bus.send(response);
    return QDBusObjectPath(path);
}

QDBusObjectPath FakeGlobalShortcuts::CreateSession(const QVariantMap &options)
{
    const QDBusObjectPath session(QStringLiteral("/org/freedesktop/portal/desktop/session/") + senderPart()
        + QLatin1Char('/') + options.value(QStringLiteral("session_handle_token")).toString());
    m_sessions.append(session);
    QVariantMap results;
    results.insert(QStringLiteral("session_handle"), QVariant::fromValue(session));
    return answer(options, results);
}

QDBusObjectPath FakeGlobalShortcuts::BindShortcuts(
    const QDBusObjectPath &, const QList<FakePortalShortcut> &shortcuts, const QString &, const QVariantMap &options)
{
    // Each call appends a whole list, so binding again adds an entry and leaves the earlier one in
    // place.
    m_bindings.append(shortcuts);
    return answer(options, QVariantMap());
}
