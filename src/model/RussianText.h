#pragma once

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

} // namespace RussianText

} // namespace Quorvel
