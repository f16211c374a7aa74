#include "model/RussianText.h"

#include <gtest/gtest.h>

#include <QTimeZone>

#include <limits>

using namespace Quorvel;
using namespace Qt::StringLiterals;

namespace {

enum class Form { one, few, many };

struct Noun {
    const char *name;
    QString (*phrase)(qint64);
    QString one;
    QString few;
    QString many;
};

const Noun nouns[] = {
    { "tabs", &RussianText::tabs, u"вкладка"_s, u"вкладки"_s, u"вкладок"_s },
    { "operations", &RussianText::operations, u"операцию"_s, u"операции"_s, u"операций"_s },
    { "modes", &RussianText::modes, u"режим"_s, u"режима"_s, u"режимов"_s },
    { "rules", &RussianText::rules, u"правило"_s, u"правила"_s, u"правил"_s },
    { "domains", &RussianText::domains, u"домен"_s, u"домена"_s, u"доменов"_s },
    { "projects", &RussianText::projects, u"проект"_s, u"проекта"_s, u"проектов"_s },
    { "clients", &RussianText::clients, u"клиент"_s, u"клиента"_s, u"клиентов"_s },
    { "texts", &RussianText::texts, u"текст"_s, u"текста"_s, u"текстов"_s },
};

constexpr qint64 minimum = std::numeric_limits<qint64>::min();
constexpr qint64 maximum = std::numeric_limits<qint64>::max();

} // namespace

TEST(RussianText, EveryNounTakesTheFormItsCountDemands)
{
    const std::pair<qint64, Form> counts[] = {
        { 0, Form::many },
        { 1, Form::one },
        { 2, Form::few },
        { 3, Form::few },
        { 4, Form::few },
        { 5, Form::many },
        { 7, Form::many },
        { 10, Form::many },
        { 11, Form::many },
        { 12, Form::many },
        { 13, Form::many },
        { 14, Form::many },
        { 15, Form::many },
        { 20, Form::many },
        { 21, Form::one },
        { 22, Form::few },
        { 25, Form::many },
        { 101, Form::one },
        { 111, Form::many },
        { 112, Form::many },
        { 114, Form::many },
        { 122, Form::few },
        { 1001, Form::one },
        { 1011, Form::many },
        { -1, Form::many },
        { -2, Form::many },
        { -11, Form::many },
        { -21, Form::many },
        { -22, Form::many },
        // ...807 ends in 7; ...808 (the minimum's magnitude) is negative, so many either way.
        { maximum, Form::many },
        { maximum - 6, Form::one },
        { maximum - 5, Form::few },
        { minimum, Form::many },
        { minimum + 7, Form::many },
    };
    for (const Noun &noun : nouns) {
        for (const auto &[count, form] : counts) {
            const QString &word = form == Form::one ? noun.one : form == Form::few ? noun.few : noun.many;
            EXPECT_EQ(noun.phrase(count), QString::number(count) + u' ' + word) << noun.name << " " << count;
        }
    }
}

TEST(RussianText, WholePhrases)
{
    const std::pair<QString, QString> cases[] = {
        { RussianText::tabs(0), u"0 вкладок"_s },
        { RussianText::tabs(1), u"1 вкладка"_s },
        { RussianText::tabs(4), u"4 вкладки"_s },
        { RussianText::tabs(-1), u"-1 вкладок"_s },
        { RussianText::operations(1), u"1 операцию"_s },
        { RussianText::operations(3), u"3 операции"_s },
        { RussianText::operations(7), u"7 операций"_s },
        { RussianText::modes(1234567), u"1234567 режимов"_s },
        { RussianText::clients(maximum), u"9223372036854775807 клиентов"_s },
        { RussianText::domains(minimum), u"-9223372036854775808 доменов"_s },
    };
    for (const auto &[actual, expected] : cases)
        EXPECT_EQ(actual, expected);
}

TEST(RussianText, RelativeTimeTakesTheLargestWholeUnit)
{
    const QDateTime now(QDate(2026, 3, 10), QTime(12, 0), Qt::UTC);
    const struct {
        qint64 secondsAgo;
        const char16_t *expected;
    } cases[] = {
        { 0, u"только что" },
        { 59, u"только что" },
        { 60, u"1 минуту назад" },
        { 2 * 60, u"2 минуты назад" },
        { 5 * 60, u"5 минут назад" },
        { 21 * 60 + 59, u"21 минуту назад" },
        { 3600, u"1 час назад" },
        { 3 * 3600, u"3 часа назад" },
        { 5 * 3600, u"5 часов назад" },
        { 86400, u"1 день назад" },
        { 2 * 86400, u"2 дня назад" },
        { 11 * 86400, u"11 дней назад" },
        { -30, u"только что" },
        { -5 * 60, u"через 5 минут" },
        { -21 * 3600, u"через 21 час" },
    };
    for (const auto &c : cases)
        EXPECT_EQ(RussianText::relativeTime(now.addSecs(-c.secondsAgo), now), QString::fromUtf16(c.expected))
            << c.secondsAgo;
}

// Every month reads as its genitive short name, in the local time of the desktop's zone.
TEST(RussianText, DateAndTimeNamesTheMonth)
{
    const struct {
        QDate date;
        QTime time;
        const char16_t *expected;
    } cases[] = {
        { QDate(2026, 1, 5), QTime(0, 5), u"5 янв. 2026 г., 00:05" },
        { QDate(2026, 5, 1), QTime(13, 0), u"1 мая 2026 г., 13:00" },
        { QDate(2026, 9, 30), QTime(9, 30), u"30 сент. 2026 г., 09:30" },
        { QDate(2026, 12, 15), QTime(23, 59), u"15 дек. 2026 г., 23:59" },
    };
    for (const auto &c : cases)
        EXPECT_EQ(RussianText::dateAndTime(QDateTime(c.date, c.time)), QString::fromUtf16(c.expected))
            << QString::fromUtf16(c.expected).toStdString();
}
