#include "EditsHarness.h"

#include "core/edits/InboxReturnTimes.h"

#include <gtest/gtest.h>

using namespace Quorvel;
using namespace QuorvelTest;

// This file's fixtures and cases, kept apart from the files a unity build compiles with it.
namespace InboxReturnTimesTest {

namespace {

QDateTime local(int year, int month, int day, int hour, int minute = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), Qt::LocalTime);
}

// Qt counts Monday as 1: the next Monday is 8 − weekday days ahead, a full week on a Monday.
TEST(InboxReturnTimes, NextMondayMorningFromEachWeekday)
{
    const PinnedZone zone("Europe/Berlin");
    const struct {
        QDate today;
        QDate monday;
    } rows[] = {
        { QDate(2025, 3, 10), QDate(2025, 3, 17) }, // Monday
        { QDate(2025, 3, 11), QDate(2025, 3, 17) }, { QDate(2025, 3, 12), QDate(2025, 3, 17) },
        { QDate(2025, 3, 13), QDate(2025, 3, 17) }, { QDate(2025, 3, 14), QDate(2025, 3, 17) },
        { QDate(2025, 3, 15), QDate(2025, 3, 17) }, // Saturday
        { QDate(2025, 3, 16), QDate(2025, 3, 17) }, // Sunday
    };
    for (const auto &row : rows) {
        for (const QTime time : { QTime(0, 0), QTime(8, 59), QTime(23, 59) }) {
            const QDateTime now = QDateTime(row.today, time, Qt::LocalTime).toUTC();
            const QDateTime monday = InboxReturnTimes::nextMondayMorning(now);
            EXPECT_EQ(monday.toLocalTime(), QDateTime(row.monday, QTime(9, 0), Qt::LocalTime))
                << row.today.toString(Qt::ISODate).toStdString() << ' ' << time.toString().toStdString();
            EXPECT_EQ(monday.timeSpec(), Qt::UTC);
        }
    }
}

// Nine hours after the start of the day, not 09:00 by the clock: on the day the clocks go forward
// that is 10:00 local, and on the day they go back 08:00.
TEST(InboxReturnTimes, AcrossAClockChangeTheMorningIsNineHoursAfterMidnight)
{
    const PinnedZone zone("Europe/Berlin");
    const struct {
        const char *name;
        QDateTime now;
        QDateTime tomorrow;
        QDateTime monday;
    } rows[] = {
        { "evening before spring forward", local(2025, 3, 29, 20), local(2025, 3, 30, 10), local(2025, 3, 31, 9) },
        { "Sunday of spring forward", local(2025, 3, 30, 12), local(2025, 3, 31, 9), local(2025, 3, 31, 9) },
        { "evening before fall back", local(2025, 10, 25, 22), local(2025, 10, 26, 8), local(2025, 10, 27, 9) },
        { "last minute of the year", local(2025, 12, 31, 23, 59), local(2026, 1, 1, 9), local(2026, 1, 5, 9) },
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const QDateTime now = row.now.toUTC();
        EXPECT_EQ(InboxReturnTimes::tomorrowMorning(now), row.tomorrow.toUTC());
        EXPECT_EQ(InboxReturnTimes::nextMondayMorning(now), row.monday.toUTC());
    }
}

} // namespace

} // namespace InboxReturnTimesTest
