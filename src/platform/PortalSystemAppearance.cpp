/*
 * Keeps three desktop settings read from the portal and answers from them whether the system wants
 * a dark scheme or less motion. The constructor subscribes to changes and then requests the
 * current values; the ReadAll reply and onSettingChanged() both feed apply(), which only stores.
 * Both compare prefersDark() and reducesMotion() before and after, and emit changed() only when an
 * answer differs.
 */
#include "platform/PortalSystemAppearance.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

namespace Quorvel {

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearanceNamespace = QStringLiteral("org.freedesktop.appearance");
const QString gnomeInterfaceNamespace = QStringLiteral("org.gnome.desktop.interface");

using SettingsByNamespace = QMap<QString, QVariantMap>;

QVariant unwrapped(QVariant value)
{
    // Values arrive as variants; some portals nest them one level deeper.
    while (value.userType() == qMetaTypeId<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value;
}

} // namespace

PortalSystemAppearance::PortalSystemAppearance(const QDBusConnection &bus, QObject *parent)
    : SystemAppearance(parent)
    , m_bus(bus)
{
    // Without this registration the ReadAll reply cannot be read as a map of maps.
    qDBusRegisterMetaType<SettingsByNamespace>();
    if (!m_bus.isConnected())
        return;
    // Subscribed before the read, so that a change made between the two is not missed.
    m_bus.connect(portalService, portalPath, settingsInterface, QStringLiteral("SettingChanged"), this,
        SLOT(onSettingChanged(QString, QString, QDBusVariant)));

    QDBusMessage call
        = QDBusMessage::createMethodCall(portalService, portalPath, settingsInterface, QStringLiteral("ReadAll"));
    call << QStringList { appearanceNamespace, gnomeInterfaceNamespace };
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *finished) {
        finished->deleteLater();
        const QDBusPendingReply<SettingsByNamespace> reply = *finished;
        if (reply.isError())
            return;
        // Taken before the loop, so the whole reply causes at most one changed().
        const bool wasDark = prefersDark();
        const bool wasReduced = reducesMotion();
        const SettingsByNamespace settings = reply.value();
        for (auto space = settings.cbegin(); space != settings.cend(); ++space) {
            for (auto entry = space->cbegin(); entry != space->cend(); ++entry)
                apply(space.key(), entry.key(), unwrapped(entry.value()));
        }
        if (wasDark != prefersDark() || wasReduced != reducesMotion())
            Q_EMIT changed();
    });
}

bool PortalSystemAppearance::reducesMotion() const
{
    // -1 means not reported yet. The portal's reduced-motion wins once known: 0 there gives false
    // even with animations off, while -1 with m_animationsEnabled at 0 gives true, and both at -1
    // give false.
    if (m_reducedMotion >= 0)
        return m_reducedMotion == 1;
    return m_animationsEnabled == 0;
}

void PortalSystemAppearance::onSettingChanged(const QString &nameSpace, const QString &key, const QDBusVariant &value)
{
    const bool wasDark = prefersDark();
    const bool wasReduced = reducesMotion();
    apply(nameSpace, key, unwrapped(value.variant()));
    // A color-scheme going from 0 to 2 alters the field but not prefersDark(), so nothing is
    // emitted.
    if (wasDark != prefersDark() || wasReduced != reducesMotion())
        Q_EMIT changed();
}

void PortalSystemAppearance::apply(const QString &nameSpace, const QString &key, const QVariant &value)
{
    // Keys other than these three are ignored. A color-scheme that does not convert to a number
    // becomes 0, which is not dark.
    if (nameSpace == appearanceNamespace && key == QLatin1String("color-scheme"))
        m_colorScheme = value.toUInt();
    else if (nameSpace == appearanceNamespace && key == QLatin1String("reduced-motion"))
        m_reducedMotion = value.toUInt() == 1 ? 1 : 0;
    else if (nameSpace == gnomeInterfaceNamespace && key == QLatin1String("enable-animations"))
        m_animationsEnabled = value.toBool() ? 1 : 0;
}

} // namespace Quorvel
