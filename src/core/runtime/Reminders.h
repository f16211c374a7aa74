#pragma once

#include <QObject>
#include <QString>

#include "platform/OwnedTask.h"

#include <qcoro/qcorotask.h>

#include <memory>

namespace Quorvel {

class Clock;
class DesktopNotifications;
class Preferences;
class ReminderService;
class StoreContext;

// The daily inbox reminder as the user set it, and the delivery of the context reminder.
class Reminders : public QObject {
    Q_OBJECT

public:
    Reminders(StoreContext &store, Preferences &preferences, Clock &clock, DesktopNotifications &notifications,
        QObject *parent = nullptr);
    ~Reminders() override;

    bool inboxRemindersEnabled() const { return m_inboxRemindersEnabled; }
    // Turns the daily inbox reminder on or off; the outcome comes in the flag and toast. Only the
    // latest call counts when several wait for their answers.
    void setInboxReminders(bool enabled);
    OwnedTask<> deliverContextReminder(QString modeName, int minutes);

Q_SIGNALS:
    void inboxRemindersEnabledChanged();

private:
    OwnedTask<> applyInboxReminders(bool enabled, quint64 request);

    StoreContext &m_store;
    Preferences &m_preferences;
    std::unique_ptr<ReminderService> m_service;
    bool m_inboxRemindersEnabled = false;
    quint64 m_inboxReminderRequests = 0;
};

} // namespace Quorvel
