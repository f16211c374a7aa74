#pragma once

#include "GlobalKeys.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QSet>
#include <QVariantMap>

namespace Quorvel {

// The keys of a Wayland session, where no program may grab keys itself: the desktop portal's
// GlobalShortcuts interface. One session binds all nine keys once, when the object is made; a
// grab then only chooses which presses count, because binding again may open the desktop's own
// dialog every time the library is saved. Where the portal lacks the interface there are no keys.
class PortalGlobalKeys final : public GlobalKeys {
    Q_OBJECT

public:
    explicit PortalGlobalKeys(const QDBusConnection &bus = QDBusConnection::sessionBus(), QObject *parent = nullptr);

    QList<int> grab(const QList<int> &positions) override;
    // Pending until the portal has answered the binding; available once the keys are bound. Keys
    // the user declined in the desktop's dialog are as unavailable as a portal without them.
    Availability availability() const override;
    // The nine keys are bound in the portal's session.
    bool isBound() const { return m_bound; }
    // The portal was asked and does not offer global shortcuts.
    bool isUnavailable() const { return m_unavailable; }

Q_SIGNALS:
    // The portal answered the binding, either way.
    void bindingFinished();

private Q_SLOTS:
    void onSessionCreated(uint response, const QVariantMap &results);
    void onShortcutsBound(uint response, const QVariantMap &results);
    void onActivated(const QDBusMessage &message);

private:
    void checkInterface();
    void createSession();
    void bindShortcuts();
    // Listens for the answer of the request the next call makes, before making it: a fast portal
    // may answer before the call itself returns.
    QString subscribeToRequest(const char *slot);
    void giveUp(const QString &why);

    QDBusConnection m_bus;
    QString m_session;
    QSet<int> m_wanted;
    bool m_bound = false;
    bool m_unavailable = false;
    bool m_declined = false;
    quint64 m_requests = 0;
};

} // namespace Quorvel
