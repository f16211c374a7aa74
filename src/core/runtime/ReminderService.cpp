#include "ReminderService.h"

#include "model/BoundedText.h"
#include "model/RussianText.h"
#include "platform/Clock.h"
#include "platform/DesktopNotifications.h"

#include <QPointer>

#include <algorithm>

namespace Quorvel {

namespace {

using namespace std::chrono_literals;

const QTime reminderTime(18, 0);
// Timers run on monotonic time, which stands still while the machine sleeps and ignores changes
// of the wall clock: the wall time is looked at again at least this often.
constexpr std::chrono::milliseconds wallClockCheck = 60s;

// The first 18:00 local strictly after now.
QDateTime nextReminderAfter(const QDateTime &now)
{
    const QDate today = now.toLocalTime().date();
    QDateTime candidate(today, reminderTime, Qt::LocalTime);
    if (candidate <= now)
        candidate = QDateTime(today.addDays(1), reminderTime, Qt::LocalTime);
    return candidate.toUTC();
}

} // namespace

const QString ReminderService::dailyIdentifier = QStringLiteral("quorvel.inbox.daily");
const QString ReminderService::contextIdentifierPrefix = QStringLiteral("quorvel.context.");

ReminderService::ReminderService(
    Clock &clock, DesktopNotifications &notifications, std::function<qsizetype()> inboxCount, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
    , m_notifications(notifications)
    , m_inboxCount(std::move(inboxCount))
{
}

ReminderService::~ReminderService() = default;

QString ReminderService::inboxTitle()
{
    return QStringLiteral("Разобрать временные вкладки");
}

QString ReminderService::inboxBody(qsizetype count)
{
    if (count < 1)
        return QStringLiteral("Временные вкладки разобраны — можно начать новый день с чистого контекста.");
    return RussianText::tabs(count) + QStringLiteral(" ждёт решения в Quorvel.");
}

QString ReminderService::contextTitle()
{
    return QStringLiteral("Проверить текущий контекст");
}

QString ReminderService::contextBody(const QString &modeName, int minutes)
{
    return QStringLiteral("Вы работаете в «") + boundedText(modeName) + QStringLiteral("» уже ")
        + QString::number(minutes) + QStringLiteral(" мин. Продолжить или сменить режим?");
}

OwnedTask<bool> ReminderService::configureInboxReminder(bool enabled)
{
    const quint64 configuration = ++m_configurations;
    disarm();
    if (!enabled)
        co_return true;
    const bool authorised = co_await m_notifications.isAuthorised();
    // A later request decides alone, whatever this answer was.
    if (configuration != m_configurations || !authorised)
        co_return false;
    armInboxReminder();
    co_return true;
}

void ReminderService::armInboxReminder()
{
    m_nextReminder = nextReminderAfter(m_clock.now());
    scheduleCheck();
}

void ReminderService::disarm()
{
    m_timer.reset();
    m_nextReminder = {};
}

void ReminderService::scheduleCheck()
{
    const qint64 untilReminder = m_clock.now().msecsTo(m_nextReminder);
    const auto delay = std::clamp(std::chrono::milliseconds(untilReminder), 0ms, wallClockCheck);
    m_timer = m_clock.singleShot(delay, [this] { checkInboxReminder(); });
}

void ReminderService::checkInboxReminder()
{
    const QDateTime now = m_clock.now();
    // The clock was set back by more than a day: wait for the coming 18:00, not a later one.
    if (now.toLocalTime().date().daysTo(m_nextReminder.toLocalTime().date()) > 1)
        m_nextReminder = nextReminderAfter(now);
    if (now >= m_nextReminder) {
        // Every 18:00 passed since the timer was armed is due; only today's is still worth showing:
        // an evening slept through comes at wake-up, an earlier day's is lost.
        const QDateTime local = now.toLocalTime();
        const QDate today = local.date();
        m_nextReminder = nextReminderAfter(now);
        if (local.time() >= reminderTime && m_lastDeliveredDay != today) {
            m_lastDeliveredDay = today;
            m_notifications.notify(dailyIdentifier, inboxTitle(), inboxBody(m_inboxCount()));
        }
    }
    scheduleCheck();
}

OwnedTask<> ReminderService::deliverContextReminder(QString modeName, int minutes)
{
    // Asking first, so that nothing starts a notification server the user does not run.
    DesktopNotifications &notifications = m_notifications;
    if (!co_await notifications.isAuthorised())
        co_return;
    co_await notifications.notify(contextIdentifierPrefix + modeName, contextTitle(), contextBody(modeName, minutes));
}

} // namespace Quorvel
