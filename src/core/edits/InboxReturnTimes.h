#pragma once

#include <QDateTime>

namespace Quorvel::InboxReturnTimes {

// When a postponed inbox tab comes back, in the user's local calendar: a day's start plus nine
// hours as a fixed interval, so on the day the clocks change the time is an hour off 09:00.

// Tomorrow's start plus nine hours; now plus a day when the calendar has no tomorrow.
QDateTime tomorrowMorning(const QDateTime &now);
// The next Monday's start plus nine hours, a full week ahead on a Monday; tomorrowMorning when the
// calendar has no such day.
QDateTime nextMondayMorning(const QDateTime &now);

} // namespace Quorvel::InboxReturnTimes
