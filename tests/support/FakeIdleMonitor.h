#pragma once

#include <QDBusConnection>
#include <QObject>

namespace QuorvelTest {

// GNOME's org.gnome.Mutter.IdleMonitor on its own connection to the private test bus: answers
// GetIdletime with the milliseconds the test sets, and counts the questions.
class FakeIdleMonitor : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.gnome.Mutter.IdleMonitor")

public:
    FakeIdleMonitor();
    ~FakeIdleMonitor() override;

    // Takes the name on the bus.
    bool start();
    void setIdleMilliseconds(quint64 milliseconds) { m_idle = milliseconds; }
    int questions() const { return m_questions; }

public Q_SLOTS:
    quint64 GetIdletime();

private:
    QDBusConnection m_bus;
    quint64 m_idle = 0;
    int m_questions = 0;
};

} // namespace QuorvelTest
