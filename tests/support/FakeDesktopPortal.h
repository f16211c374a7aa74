#pragma once

#include <QDBusConnection>
#include <QDBusVariant>
#include <QMap>
#include <QObject>
#include <QVariantMap>

class FakeGlobalShortcuts;

// org.freedesktop.portal.Settings as the desktop portal serves it, on its own connection to the
// private test bus, holding whatever settings the test gives it; GlobalShortcuts too when offered.
class FakeDesktopPortal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

public:
    using Settings = QMap<QString, QVariantMap>;

    FakeDesktopPortal();
    ~FakeDesktopPortal() override;

    // Adds the GlobalShortcuts interface; call before start().
    FakeGlobalShortcuts &offerGlobalShortcuts();
    bool start();
    void set(const QString &nameSpace, const QString &key, const QVariant &value);
    // Changes a setting and announces it, as the portal does when the user flips the scheme.
    void change(const QString &nameSpace, const QString &key, const QVariant &value);

public Q_SLOTS:
    Settings ReadAll(const QStringList &namespaces);
    QDBusVariant ReadOne(const QString &nameSpace, const QString &key);

Q_SIGNALS:
    void SettingChanged(const QString &nameSpace, const QString &key, const QDBusVariant &value);

private:
    QDBusConnection m_bus;
    Settings m_settings;
    FakeGlobalShortcuts *m_globalShortcuts = nullptr;
};
