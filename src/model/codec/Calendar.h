#pragma once

// Proleptic Gregorian days relative to 1970-01-01, valid for every year the codec writes. Done by
// hand so that the hot path never builds a QDate or consults a time zone. Private to the codec.

#include <QDateTime>

namespace Quorvel::Codec {

constexpr qint64 floorDiv(qint64 a, qint64 b)
{
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

constexpr qint64 daysFromCivil(qint64 y, unsigned m, unsigned d)
{
    y -= m <= 2 ? 1 : 0;
    const qint64 era = floorDiv(y, 400);
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + qint64(doe) - 719468;
}

struct CivilDate {
    qint64 year;
    unsigned month;
    unsigned day;
};

constexpr CivilDate civilFromDays(qint64 z)
{
    z += 719468;
    const qint64 era = floorDiv(z, 146097);
    const unsigned doe = unsigned(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    return { qint64(yoe) + era * 400 + (m <= 2 ? 1 : 0), m, d };
}

constexpr bool isLeapYear(qint64 y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

constexpr unsigned daysInMonth(qint64 y, unsigned m)
{
    constexpr unsigned lengths[] = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    return m == 2 && isLeapYear(y) ? 29 : lengths[m - 1];
}

// Times the codec accepts and writes: the years 0001 to 9999, the range four-digit years can say.
constexpr qint64 earliestSecond = daysFromCivil(1, 1, 1) * 86400;
constexpr qint64 latestSecond = daysFromCivil(9999, 12, 31) * 86400 + 86399;
constexpr qint64 referenceDateMSecs = 978307200000; // 2001-01-01T00:00:00Z

static_assert(daysFromCivil(1970, 1, 1) == 0);
static_assert(daysFromCivil(2001, 1, 1) * 86400000 == referenceDateMSecs);
static_assert(civilFromDays(daysFromCivil(1, 1, 1)).year == 1);

inline QDateTime utcFromMSecs(qint64 msecs)
{
    return QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC);
}

// The instant of a valid time inside the written range, or EncodingError.
qint64 writableMSecs(const QDateTime &time);

} // namespace Quorvel::Codec
