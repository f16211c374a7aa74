#include "InboxReturnTimes.h"

namespace Quorvel::InboxReturnTimes {

namespace {

constexpr qint64 morningAfterStartOfDay = 32'400;

// The start of the local day days after today, plus nine hours, in UTC; invalid without one.
QDateTime morningIn(const QDateTime &now, qint64 days)
{
    const QDate day = now.toLocalTime().date().addDays(days);
    const QDateTime start = day.startOfDay();
    if (!day.isValid() || !start.isValid())
        return {};
    return start.toUTC().addSecs(morningAfterStartOfDay);
}

} // namespace

QDateTime tomorrowMorning(const QDateTime &now)
{
    const QDateTime morning = morningIn(now, 1);
    return morning.isValid() ? morning : now.addSecs(86'400);
}

QDateTime nextMondayMorning(const QDateTime &now)
{
    // Monday is 1 and Sunday 7: Monday comes back after 7 days, Sunday's after 1.
    const int weekday = now.toLocalTime().date().dayOfWeek();
    const QDateTime morning = weekday >= 1 ? morningIn(now, 8 - weekday) : QDateTime();
    return morning.isValid() ? morning : tomorrowMorning(now);
}

} // namespace Quorvel::InboxReturnTimes
