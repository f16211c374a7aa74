#pragma once

#include <QDateTime>
#include <QString>

namespace Quorvel {

// Counts with the Russian noun in the form the number demands: "1 вкладка", "3 вкладки", "5 вкладок".
namespace RussianText {

QString tabs(qint64 count);
QString operations(qint64 count); // accusative: "1 операцию"
QString modes(qint64 count);
QString rules(qint64 count);
QString domains(qint64 count);
QString projects(qint64 count);
QString clients(qint64 count);
QString texts(qint64 count);

// How long ago (or how soon) a moment is, in the largest whole unit: "только что" under a minute,
// "3 часа назад", "11 дней назад", "через 5 минут". Linux has no system wording for this.
QString relativeTime(const QDateTime &moment, const QDateTime &now);

// A moment in local time with the month as a word and the hours in 24: "15 дек. 2026 г., 09:00".
QString dateAndTime(const QDateTime &moment);

} // namespace RussianText

} // namespace Quorvel
