#include "Reminders.h"

#include "ReminderService.h"

#include "core/StoreContext.h"
#include "platform/DesktopNotifications.h"
#include "platform/Preferences.h"


namespace Quorvel {

namespace {

const QString notificationsUnavailableText
    = QStringLiteral("Уведомления Quorvel недоступны: в сеансе не запущена служба уведомлений");

} // namespace

Reminders::Reminders(
    StoreContext &store, Preferences &preferences, Clock &clock, DesktopNotifications &notifications, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_preferences(preferences)
    , m_service(
          std::make_unique<ReminderService>(clock, notifications, [&store] { return store.library().inbox.size(); }))
    , m_inboxRemindersEnabled(preferences.value(PreferenceKeys::inboxRemindersEnabled))
{
    // The desktop keeps no schedule of ours between runs: each run starts the daily timer again.
    if (m_inboxRemindersEnabled)
        m_service->armInboxReminder();
}

Reminders::~Reminders() = default;

void Reminders::setInboxReminders(bool enabled)
{
    applyInboxReminders(enabled, ++m_inboxReminderRequests);
}

OwnedTask<> Reminders::applyInboxReminders(bool enabled, quint64 request)
{
    const bool granted = co_await m_service->configureInboxReminder(enabled);
    // A slower answer to an earlier request must not undo a later one: the flag follows the timer
    // of the latest request only.
    if (request != m_inboxReminderRequests)
        co_return;
    m_inboxRemindersEnabled = enabled && granted;
    m_preferences.setValue(PreferenceKeys::inboxRemindersEnabled, m_inboxRemindersEnabled);
    // Also when unchanged: a toggle the user flipped goes back to what holds.
    emit inboxRemindersEnabledChanged();
    if (!granted)
        m_store.showToast(notificationsUnavailableText);
    else
        m_store.showToast(
            enabled ? QStringLiteral("Ежедневное напоминание включено") : QStringLiteral("Напоминание отключено"));
}

OwnedTask<> Reminders::deliverContextReminder(QString modeName, int minutes)
{
    co_await m_service->deliverContextReminder(std::move(modeName), minutes);
}

} // namespace Quorvel
