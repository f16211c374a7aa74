#include "AppStore.h"

#include "ReminderService.h"

#include "platform/DesktopNotifications.h"
#include "platform/Preferences.h"

#include <QPointer>

namespace Quorvel {

namespace {

const QString notificationsUnavailableText
    = QStringLiteral("Уведомления Quorvel недоступны: в сеансе не запущена служба уведомлений");

} // namespace

void AppStore::setUpReminders(DesktopNotifications &notifications)
{
    m_reminders = std::make_unique<ReminderService>(m_clock, notifications, [this] { return m_state.inbox.size(); });
    // The desktop keeps no schedule of ours between runs: each run starts the daily timer again.
    if (m_inboxRemindersEnabled)
        m_reminders->armInboxReminder();
}

void AppStore::setInboxReminders(bool enabled)
{
    applyInboxReminders(enabled, ++m_inboxReminderRequests);
}

OwnedTask<> AppStore::applyInboxReminders(bool enabled, quint64 request)
{
    const bool granted = co_await m_reminders->configureInboxReminder(enabled);
    // A slower answer to an earlier request must not undo a later one: the flag follows the timer
    // of the latest request only.
    if (request != m_inboxReminderRequests)
        co_return;
    m_inboxRemindersEnabled = enabled && granted;
    m_preferences.setValue(PreferenceKeys::inboxRemindersEnabled, m_inboxRemindersEnabled);
    // Also when unchanged: a toggle the user flipped goes back to what holds.
    emit inboxRemindersEnabledChanged();
    if (!granted)
        setToast(notificationsUnavailableText);
    else
        setToast(enabled ? QStringLiteral("Ежедневное напоминание включено") : QStringLiteral("Напоминание отключено"));
}

OwnedTask<> AppStore::deliverContextReminder(QString modeName, int minutes)
{
    co_await m_reminders->deliverContextReminder(std::move(modeName), minutes);
}

} // namespace Quorvel
