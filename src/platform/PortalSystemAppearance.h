#pragma once

#include "platform/SystemAppearance.h"

#include <QDBusConnection>
#include <QDBusVariant>
#include <QVariant>

namespace Quorvel {

// The desktop portal's settings on the session bus: "color-scheme" (1 is dark) and
// "reduced-motion" (1 is reduced) in org.freedesktop.appearance, and GNOME's "enable-animations"
// where the portal passes it on. Asked once without waiting, then followed through SettingChanged;
// no bus or no portal leaves the light scheme and full motion.
class PortalSystemAppearance : public SystemAppearance {
    Q_OBJECT

public:
    explicit PortalSystemAppearance(
        const QDBusConnection &bus = QDBusConnection::sessionBus(), QObject *parent = nullptr);

    bool prefersDark() const override { return m_colorScheme == 1; }
    bool reducesMotion() const override;

private Q_SLOTS:
    void onSettingChanged(const QString &nameSpace, const QString &key, const QDBusVariant &value);

private:
    void apply(const QString &nameSpace, const QString &key, const QVariant &value);

    QDBusConnection m_bus;
    uint m_colorScheme = 0;
    int m_reducedMotion = -1;
    int m_animationsEnabled = -1;
};

} // namespace Quorvel
