/*
 * Registers nine shortcuts with the desktop portal over D-Bus and turns their activations into
 * pressed() signals. The constructor starts a chain of asynchronous calls: checkInterface() asks
 * for the interface version, createSession() requests a session, onSessionCreated() stores its
 * handle, and bindShortcuts() submits the list, whose answer lands in onShortcutsBound(). A failed
 * call or refused session ends in giveUp(), while a declined binding only sets m_declined. grab()
 * sends nothing to the portal; it fills m_wanted, by which onActivated() filters the presses.
 */
#include "PortalGlobalKeys.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QLoggingCategory>

namespace Quorvel {

namespace {

Q_LOGGING_CATEGORY(lcPortalKeys, "quorvel.hotkeys")

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString shortcutsInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
const QString requestInterface = QStringLiteral("org.freedesktop.portal.Request");

// One entry of the portal's a(sa{sv}) shortcut list.
struct PortalShortcut {
    QString id;
    QVariantMap properties;
};

// Writes the D-Bus structure (sa{sv}): the id first, then the properties. The order has to match
// the operator below and the signature the portal expects.
QDBusArgument &operator<<(QDBusArgument &argument, const PortalShortcut &shortcut)
{
    argument.beginStructure();
    argument << shortcut.id << shortcut.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, PortalShortcut &shortcut)
{
    argument.beginStructure();
    argument >> shortcut.id >> shortcut.properties;
    argument.endStructure();
    return argument;
}

} // namespace

} // namespace Quorvel

// The macro only works at global scope, so both namespaces close before it and reopen after it.
Q_DECLARE_METATYPE(Quorvel::PortalShortcut)

namespace Quorvel {

namespace {

// The id is the bare digit because onActivated() parses it back into a position: position 3 gets
// id "3" and suggests CTRL+ALT+3. The trigger is a preference that the desktop may replace.
QList<PortalShortcut> nineShortcuts()
{
    QList<PortalShortcut> shortcuts;
    for (int position = 1; position <= 9; ++position) {
        const QString digit = QString::number(position);
        QVariantMap properties;
        properties.insert(QStringLiteral("description"), QString(QStringLiteral("Quorvel: режим ") + digit));
        properties.insert(QStringLiteral("preferred_trigger"), QString(QStringLiteral("CTRL+ALT+") + digit));
        shortcuts.append({ digit, properties });
    }
    return shortcuts;
}

QString sessionHandle(const QVariant &value)
{
    // Older portals send the handle as a string, newer ones as an object path.
    if (value.userType() == qMetaTypeId<QDBusObjectPath>())
        return value.value<QDBusObjectPath>().path();
    return value.toString();
}

} // namespace

PortalGlobalKeys::PortalGlobalKeys(const QDBusConnection &bus, QObject *parent)
    : GlobalKeys(parent)
    , m_bus(bus)
{
    // QtDBus can marshal the list in bindShortcuts() only once both the entry type and the list
    // type are registered.
    qDBusRegisterMetaType<PortalShortcut>();
    qDBusRegisterMetaType<QList<PortalShortcut>>();
    if (!m_bus.isConnected()) {
        giveUp(QStringLiteral("no session bus"));
        return;
    }
    m_bus.connect(portalService, portalPath, shortcutsInterface, QStringLiteral("Activated"), this,
        SLOT(onActivated(QDBusMessage)));
    checkInterface();
}

QList<int> PortalGlobalKeys::grab(const QList<int> &positions)
{
    // Each call replaces the earlier choice. Positions outside 1 to 9 and repeats are dropped, so
    // {3, 3, 12, 1} returns {3, 1}. The choice is also accepted while the binding is still
    // pending.
    m_wanted.clear();
    if (m_unavailable)
        return {};
    QList<int> taken;
    for (const int position : positions) {
        if (position >= 1 && position <= 9 && !m_wanted.contains(position)) {
            m_wanted.insert(position);
            taken.append(position);
        }
    }
    return taken;
}

GlobalKeys::Availability PortalGlobalKeys::availability() const
{
    if (m_bound)
        return Availability::available;
    return m_unavailable || m_declined ? Availability::unavailable : Availability::pending;
}

void PortalGlobalKeys::giveUp(const QString &why)
{
    // The state changes before the signals go out, so a slot that asks availability() sees the new
    // answer.
    m_unavailable = true;
    m_wanted.clear();
    qCInfo(lcPortalKeys, "No global keys: the desktop portal offers no global shortcuts (%s)", qPrintable(why));
    Q_EMIT bindingFinished();
    Q_EMIT availabilityChanged();
}

void PortalGlobalKeys::checkInterface()
{
    // The interface exists exactly when its version property answers.
    QDBusMessage call = QDBusMessage::createMethodCall(
        portalService, portalPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    call << shortcutsInterface << QStringLiteral("version");
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *finished) {
        finished->deleteLater();
        const QDBusMessage reply = finished->reply();
        if (reply.type() != QDBusMessage::ReplyMessage)
            giveUp(reply.errorMessage());
        else
            createSession();
    });
}

// Builds the request path that the portal derives from our bus name and the token: sender ":1.57",
// process 4242 and the first request end in request/1_57/quorvel_4242_1. The caller must pass the
// returned token as handle_token, or the Response signal comes from a path nobody listens to. The
// counter keeps the tokens of this object distinct.
QString PortalGlobalKeys::subscribeToRequest(const char *slot)
{
    const QString token = QStringLiteral("quorvel_%1_%2").arg(QCoreApplication::applicationPid()).arg(++m_requests);
    QString sender = m_bus.baseService().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    const QString path = QStringLiteral("/org/freedesktop/portal/desktop/request/") + sender + QLatin1Char('/') + token;
    m_bus.connect(portalService, path, requestInterface, QStringLiteral("Response"), this, slot);
    return token;
}

void PortalGlobalKeys::createSession()
{
    const QString token = subscribeToRequest(SLOT(onSessionCreated(uint, QVariantMap)));
    QDBusMessage call = QDBusMessage::createMethodCall(portalService, portalPath, shortcutsInterface, "CreateSession");
    QVariantMap options;
    options.insert(QStringLiteral("handle_token"), token);
    options.insert(QStringLiteral("session_handle_token"), token);
    call << options;
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *finished) {
        finished->deleteLater();
        // Success here only means that the request was accepted; the session itself arrives later
        // in onSessionCreated().
        const QDBusMessage reply = finished->reply();
        if (reply.type() != QDBusMessage::ReplyMessage)
            giveUp(reply.errorMessage());
    });
}

void PortalGlobalKeys::onSessionCreated(uint response, const QVariantMap &results)
{
    // A stored handle means that an answer was already handled; a second one must not bind the
    // keys again.
    if (!m_session.isEmpty())
        return;
    // A missing entry becomes an empty handle, which counts as a refusal below even when the
    // response is 0.
    m_session = sessionHandle(results.value(QStringLiteral("session_handle")));
    if (response != 0 || m_session.isEmpty()) {
        giveUp(QStringLiteral("the session was refused"));
        return;
    }
    bindShortcuts();
}

void PortalGlobalKeys::bindShortcuts()
{
    const QString token = subscribeToRequest(SLOT(onShortcutsBound(uint, QVariantMap)));
    QDBusMessage call = QDBusMessage::createMethodCall(portalService, portalPath, shortcutsInterface, "BindShortcuts");
    QVariantMap options;
    options.insert(QStringLiteral("handle_token"), token);
    // m_session holds the handle as plain text, so it is wrapped again: the portal expects an
    // object path here.
    call << QVariant::fromValue(QDBusObjectPath(m_session)) << QVariant::fromValue(nineShortcuts()) << QString()
         << options;
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *finished) {
        finished->deleteLater();
        const QDBusMessage reply = finished->reply();
        if (reply.type() != QDBusMessage::ReplyMessage)
            giveUp(reply.errorMessage());
    });
}

void PortalGlobalKeys::onShortcutsBound(uint response, const QVariantMap &)
{
    if (m_bound)
        return;
    if (response != 0) {
        // The user declined in the desktop's dialog: the session stays, without keys.
        qCInfo(lcPortalKeys, "The desktop did not bind the global keys (response %u)", response);
        m_declined = true;
    } else {
        m_bound = true;
    }
    Q_EMIT bindingFinished();
    Q_EMIT availabilityChanged();
}

void PortalGlobalKeys::onActivated(const QDBusMessage &message)
{
    // (session handle, shortcut id, timestamp, options)
    const QVariantList arguments = message.arguments();
    // The subscription names no session, so the handle decides: presses of other sessions are
    // dropped, as is anything that comes before our own session exists.
    if (m_session.isEmpty() || arguments.size() < 2 || sessionHandle(arguments.at(0)) != m_session)
        return;
    bool isNumber = false;
    const int position = arguments.at(1).toString().toInt(&isNumber);
    // After grab({1, 2}), an activation of id "3" stops here although the desktop has that key
    // bound.
    if (isNumber && m_wanted.contains(position))
        Q_EMIT pressed(position);
}

} // namespace Quorvel
