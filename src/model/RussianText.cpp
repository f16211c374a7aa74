#include "model/RussianText.h"

#include <QLocale>

namespace Quorvel::RussianText {

namespace {

struct NounForms {
    QStringView one;
    QStringView few;
    QStringView many;
};

// Remainders are truncated, so every negative count falls through to the "many" form; nothing
// here negates the count, which keeps the 64-bit minimum safe.
QStringView formFor(qint64 count, const NounForms &forms)
{
    const qint64 lastTwo = count % 100;
    const qint64 last = count % 10;
    if (lastTwo >= 11 && lastTwo <= 14)
        return forms.many;
    if (last == 1)
        return forms.one;
    if (last >= 2 && last <= 4)
        return forms.few;
    return forms.many;
}

QString phrase(qint64 count, const NounForms &forms)
{
    return QString::number(count) + u' ' + formFor(count, forms);
}

} // namespace

QString tabs(qint64 count)
{
    return phrase(count, { u"вкладка", u"вкладки", u"вкладок" });
}
QString operations(qint64 count)
{
    return phrase(count, { u"операцию", u"операции", u"операций" });
}
QString modes(qint64 count)
{
    return phrase(count, { u"режим", u"режима", u"режимов" });
}
QString rules(qint64 count)
{
    return phrase(count, { u"правило", u"правила", u"правил" });
}
QString domains(qint64 count)
{
    return phrase(count, { u"домен", u"домена", u"доменов" });
}
QString texts(qint64 count)
{
    return phrase(count, { u"текст", u"текста", u"текстов" });
}
QString projects(qint64 count)
{
    return phrase(count, { u"проект", u"проекта", u"проектов" });
}
QString clients(qint64 count)
{
    return phrase(count, { u"клиент", u"клиента", u"клиентов" });
}

QString relativeTime(const QDateTime &moment, const QDateTime &now)
{
    const qint64 seconds = moment.secsTo(now);
    const bool future = seconds < 0;
    // Whole minutes towards zero; the magnitude is taken after dividing, so the minimum stays safe.
    const qint64 minutes = future ? -(seconds / 60) : seconds / 60;
    if (minutes < 1)
        return QStringLiteral("только что");
    QString amount;
    if (minutes < 60)
        amount = phrase(minutes, { u"минуту", u"минуты", u"минут" });
    else if (minutes < 60 * 24)
        amount = phrase(minutes / 60, { u"час", u"часа", u"часов" });
    else
        amount = phrase(minutes / (60 * 24), { u"день", u"дня", u"дней" });
    return future ? QStringLiteral("через ") + amount : amount + QStringLiteral(" назад");
}

QString dateAndTime(const QDateTime &moment)
{
    // The interface speaks Russian whatever the desktop's locale, and so do its dates; the month's
    // short name is the genitive one ("мая", "дек."), as a date reads.
    static const QLocale russian(QLocale::Russian, QLocale::Russia);
    return russian.toString(moment.toLocalTime(), QStringLiteral("d MMM yyyy 'г.', HH:mm"));
}

} // namespace Quorvel::RussianText
