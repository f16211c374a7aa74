/*
 * Converts times and UUIDs to and from fixed-width text. The writers fill a caller's buffer from
 * left to right and add no terminator, so formatTime and formatUuid pair them with a stack array
 * and pass the length explicitly. The parsers work the other way: they check the length first,
 * which keeps the fixed indexes behind it in range, then refuse the text at the first wrong
 * separator, digit or range. Times pass through whole UTC seconds and a day count in both
 * directions.
 */
#include "model/codec/TextForms.h"

#include "model/HexDigits.h"
#include "model/ModelCodec.h"
#include "model/codec/Calendar.h"

namespace Quorvel {

namespace {

// Only ASCII digits count, so digits of other scripts give -1. The index is not checked here;
// callers have already tested the length.
inline int digitAt(QStringView text, qsizetype i)
{
    const char16_t c = text[i].unicode();
    return c >= u'0' && c <= u'9' ? int(c - u'0') : -1;
}

// Reads `count` decimal digits at `from`; -1 when any of them is not a digit.
inline int digitsAt(QStringView text, qsizetype from, int count)
{
    int value = 0;
    for (int i = 0; i < count; ++i) {
        const int d = digitAt(text, from + i);
        if (d < 0)
            return -1;
        // "2024" grows as 2, 20, 202, 2024. Results are never negative, so -1 cannot be mistaken
        // for a number.
        value = value * 10 + d;
    }
    return value;
}

} // namespace

namespace Codec {

void writeTimeText(const QDateTime &time, char *out)
{
    // Rounding down matters before 1970: -1 ms becomes second -1, day -1 and second of day 86399,
    // which is 23:59:59 on 1969-12-31.
    const qint64 seconds = floorDiv(writableMSecs(time), 1000);
    const qint64 days = floorDiv(seconds, 86400);
    const CivilDate date = civilFromDays(days);
    const qint64 secondOfDay = seconds - days * 86400;
    auto put = [&out](int value, int width) {
        // Digits are filled in from the right, so 7 at width 2 gives "07". The value must be
        // non-negative and fit the width, as higher digits are dropped.
        for (int i = width - 1; i >= 0; --i) {
            out[i] = char('0' + value % 10);
            value /= 10;
        }
        out += width;
    };
    put(int(date.year), 4);
    *out++ = '-';
    put(int(date.month), 2);
    *out++ = '-';
    put(int(date.day), 2);
    *out++ = 'T';
    put(int(secondOfDay / 3600), 2);
    *out++ = ':';
    put(int(secondOfDay / 60 % 60), 2);
    *out++ = ':';
    put(int(secondOfDay % 60), 2);
    *out = 'Z';
}

void writeUuidText(const QUuid &id, char *out)
{
    static constexpr char hexDigits[] = "0123456789ABCDEF";
    // Shifting the integer fields puts the high byte first whatever the machine's byte order.
    const uchar bytes[16] = { uchar(id.data1 >> 24), uchar(id.data1 >> 16), uchar(id.data1 >> 8), uchar(id.data1),
        uchar(id.data2 >> 8), uchar(id.data2), uchar(id.data3 >> 8), uchar(id.data3), id.data4[0], id.data4[1],
        id.data4[2], id.data4[3], id.data4[4], id.data4[5], id.data4[6], id.data4[7] };
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            *out++ = '-';
        *out++ = hexDigits[bytes[i] >> 4];
        *out++ = hexDigits[bytes[i] & 0xF];
    }
}

} // namespace Codec

using namespace Codec;

// ---- Public text forms ------------------------------------------------------------------------

QString formatTime(const QDateTime &time)
{
    char text[timeTextLength];
    writeTimeText(time, text);
    return QString::fromLatin1(text, timeTextLength);
}

// Internet date-time with whole seconds: "YYYY-MM-DDTHH:MM:SS" then "Z" or "+HH:MM"/"-HH:MM".
std::optional<QDateTime> parseTime(QStringView text)
{
    const qsizetype size = text.size();
    // 20 characters end in "Z", 25 in a numeric offset; a fraction of a second fits neither.
    if (size != 20 && size != 25)
        return std::nullopt;
    if (text[4] != u'-' || text[7] != u'-' || text[10] != u'T' || text[13] != u':' || text[16] != u':')
        return std::nullopt;
    const int year = digitsAt(text, 0, 4);
    const int month = digitsAt(text, 5, 2);
    const int day = digitsAt(text, 8, 2);
    const int hour = digitsAt(text, 11, 2);
    const int minute = digitsAt(text, 14, 2);
    const int second = digitsAt(text, 17, 2);
    // The lower bounds also catch the -1 of a failed digit read. Year 0000 and second 60 are
    // refused.
    if (year < 1 || month < 1 || month > 12 || day < 1 || hour < 0 || hour > 23 || minute < 0 || minute > 59
        || second < 0 || second > 59)
        return std::nullopt;
    if (unsigned(day) > daysInMonth(year, unsigned(month)))
        return std::nullopt;

    qint64 offsetSeconds = 0;
    if (size == 20) {
        if (text[19] != u'Z')
            return std::nullopt;
    } else {
        const QChar sign = text[19];
        if ((sign != u'+' && sign != u'-') || text[22] != u':')
            return std::nullopt;
        const int offsetHours = digitsAt(text, 20, 2);
        const int offsetMinutes = digitsAt(text, 23, 2);
        if (offsetHours < 0 || offsetHours > 23 || offsetMinutes < 0 || offsetMinutes > 59)
            return std::nullopt;
        // The offset is subtracted later: 12:00:00+03:00 gives 10800 and becomes 09:00:00 UTC.
        offsetSeconds = (offsetHours * 3600 + offsetMinutes * 60) * (sign == u'-' ? -1 : 1);
    }

    const qint64 seconds = daysFromCivil(year, unsigned(month), unsigned(day)) * 86400 + hour * 3600 + minute * 60
        + second - offsetSeconds;
    // Tested after the offset is applied, since an offset can push otherwise valid fields past
    // either limit.
    if (seconds < earliestSecond || seconds > latestSecond)
        return std::nullopt;
    return utcFromMSecs(seconds * 1000);
}

QString formatUuid(const QUuid &id)
{
    char text[uuidTextLength];
    writeUuidText(id, text);
    return QString::fromLatin1(text, uuidTextLength);
}

// Exactly 8-4-4-4-12 hexadecimal digits in either case; braces, URNs and other forms are refused.
std::optional<QUuid> parseUuid(QStringView text)
{
    if (text.size() != 36)
        return std::nullopt;
    uchar bytes[16];
    qsizetype pos = 0;
    for (int i = 0; i < 16; ++i) {
        // Dashes are expected just before bytes 4, 6, 8 and 10. The last byte then reads
        // characters 34 and 35, the end of the text.
        if (pos == 8 || pos == 13 || pos == 18 || pos == 23) {
            if (text[pos] != u'-')
                return std::nullopt;
            ++pos;
        }
        const int high = hexDigitValue(text[pos].unicode());
        const int low = hexDigitValue(text[pos + 1].unicode());
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes[i] = uchar(high << 4 | low);
        pos += 2;
    }
    return QUuid(uint(bytes[0]) << 24 | uint(bytes[1]) << 16 | uint(bytes[2]) << 8 | bytes[3],
        ushort(bytes[4] << 8 | bytes[5]), ushort(bytes[6] << 8 | bytes[7]), bytes[8], bytes[9], bytes[10], bytes[11],
        bytes[12], bytes[13], bytes[14], bytes[15]);
}

} // namespace Quorvel
