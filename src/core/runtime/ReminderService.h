#pragma once

#include "platform/OwnedTask.h"

#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

namespace Quorvel {

class Clock;
class ClockTimer;
class DesktopNotifications;

// The application's two reminders: the daily one at 18:00 local time to sort the inbox, and the
// context reminder that asks whether the user still wants the current mode. The desktop keeps no
// schedule for us, so the daily reminder is a timer of the running application.
class ReminderService final : public QObject {
    Q_OBJECT

public:
    static const QString dailyIdentifier;
    static const QString contextIdentifierPrefix;

    // inboxCount is read when the daily reminder goes out, so its body tells the inbox of that
    // moment.
    ReminderService(Clock &clock, DesktopNotifications &notifications, std::function<qsizetype()> inboxCount,
        QObject *parent = nullptr);
    ~ReminderService() override;

    // Stops the daily reminder; enabling starts it again once notifications are allowed. True when
    // the requested state holds. A later call overrides one still waiting for its answer: that one
    // then arms nothing and answers false.
    OwnedTask<bool> configureInboxReminder(bool enabled);
    // Starts the daily reminder without asking anything: a new run while the reminder is on.
    void armInboxReminder();
    bool isInboxReminderArmed() const { return m_timer != nullptr; }

    // Shown at once when notifications are allowed; nothing otherwise. Failures are dropped.
    OwnedTask<> deliverContextReminder(QString modeName, int minutes);

    static QString inboxTitle();
    static QString inboxBody(qsizetype count);
    static QString contextTitle();
    static QString contextBody(const QString &modeName, int minutes);

private:
    void disarm();
    void checkInboxReminder();
    void scheduleCheck();

    Clock &m_clock;
    DesktopNotifications &m_notifications;
    std::function<qsizetype()> m_inboxCount;
    std::unique_ptr<ClockTimer> m_timer;
    // The 18:00 the timer waits for, in UTC.
    QDateTime m_nextReminder;
    // The local day whose reminder went out last: one a day, however the clock moves.
    QDate m_lastDeliveredDay;
    quint64 m_configurations = 0;
};

} // namespace Quorvel
