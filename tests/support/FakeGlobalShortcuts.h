#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QList>
#include <QVariantMap>

// One entry of the portal's a(sa{sv}) shortcut list.
struct FakePortalShortcut {
    QString id;
    QVariantMap properties;
};
Q_DECLARE_METATYPE(FakePortalShortcut)

// org.freedesktop.portal.GlobalShortcuts beside the fake portal's settings: sessions are granted,
// every binding is accepted and recorded, and the test presses a shortcut with activate(). Each
// request answers before its call returns, as a fast portal may.
class FakeGlobalShortcuts : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.GlobalShortcuts")
    Q_PROPERTY(uint version READ version)

public:
    FakeGlobalShortcuts(QObject *portal, const QDBusConnection &bus);

    uint version() const { return 1; }
    int sessionsCreated() const { return m_sessions.size(); }
    const QList<QList<FakePortalShortcut>> &bindings() const { return m_bindings; }
    // The shortcut of this id was pressed, in the last session made.
    void activate(const QString &id);

public Q_SLOTS:
    QDBusObjectPath CreateSession(const QVariantMap &options);
    QDBusObjectPath BindShortcuts(const QDBusObjectPath &session, const QList<FakePortalShortcut> &shortcuts,
        const QString &parentWindow, const QVariantMap &options);

Q_SIGNALS:
    void Activated(
        const QDBusObjectPath &session, const QString &shortcutID, qulonglong timestamp, const QVariantMap &options);

private:
    QDBusObjectPath answer(const QVariantMap &options, const QVariantMap &results);

    QDBusConnection m_bus;
    QList<QDBusObjectPath> m_sessions;
    QList<QList<FakePortalShortcut>> m_bindings;
};
