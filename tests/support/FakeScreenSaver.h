#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>

namespace QuorvelTest {

// The freedesktop org.freedesktop.ScreenSaver on its own connection to the private test bus:
// answers GetSessionIdleTime with the milliseconds the test sets (as KDE's does), or refuses it as
// KWin does in a Wayland session; counts the questions.
class FakeScreenSaver : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")

public:
    FakeScreenSaver();
    ~FakeScreenSaver() override;

    // Takes the name on the bus.
    bool start();
    void setIdleMilliseconds(quint32 milliseconds) { m_idle = milliseconds; }
    void setRefuses(bool refuses) { m_refuses = refuses; }
    int questions() const { return m_questions; }

public Q_SLOTS:
    uint GetSessionIdleTime();

private:
    QDBusConnection m_bus;
    quint32 m_idle = 0;
    bool m_refuses = false;
    int m_questions = 0;
};

} // namespace QuorvelTest
