#pragma once

#include <QDBusConnection>
#include <QMutex>
#include <QObject>
#include <QStringList>
#include <QThread>

namespace QuorvelTest {

// The watcher's D-Bus object, on a thread of its own: the toolkit asks a tray host with calls that
// block the interface thread.
class StatusNotifierWatcherObject : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ isHostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ items)

public:
    bool isHostRegistered() const { return true; }
    int protocolVersion() const { return 0; }
    QStringList items() const;
    void clear();

public Q_SLOTS:
    void RegisterStatusNotifierItem(const QString &service);
    void RegisterStatusNotifierHost(const QString &service);

private:
    mutable QMutex m_mutex;
    QStringList m_items;
};

// A tray host's org.kde.StatusNotifierWatcher on its own connection to the private test bus, as a
// panel or a shell extension runs it: takes the name when started, gives it up when stopped, and
// keeps the items that registered with it meanwhile. Answers while the test's thread waits.
class FakeStatusNotifierWatcher {
public:
    FakeStatusNotifierWatcher();
    ~FakeStatusNotifierWatcher();

    bool start();
    void stop();
    QStringList items() const { return m_object->items(); }

private:
    QDBusConnection m_bus;
    QThread m_thread;
    StatusNotifierWatcherObject *m_object;
};

} // namespace QuorvelTest
