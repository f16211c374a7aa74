#pragma once

#include <QObject>
#include <QTimer>

class QDBusServiceWatcher;

namespace Quorvel {

// Tells when the session's keyring may answer differently than before: the Secret Service
// (org.freedesktop.secrets) reports a collection created, changed (locked or unlocked) or
// deleted, or the service itself starts. A keyring that refused may then be asked again. Signals
// that come together (one unlock changes several collections) are told as one changed(), after
// they are all in. Without a session bus it does nothing: no signal, no error, and it never
// starts a bus. Interface thread.
class KeyringWatch : public QObject {
    Q_OBJECT

public:
    explicit KeyringWatch(QObject *parent = nullptr);
    ~KeyringWatch() override;

    bool isWatching() const { return m_watching; }

Q_SIGNALS:
    void changed();

private Q_SLOTS:
    // Which collection does not matter: any may hold a key.
    void onCollection();

private:
    bool m_watching = false;
    QDBusServiceWatcher *m_service = nullptr;
    QTimer m_coalesce;
};

} // namespace Quorvel
