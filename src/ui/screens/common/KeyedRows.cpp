#include "ui/screens/common/KeyedRows.h"

namespace Quorvel {

QList<qsizetype> longestAscendingRun(const QList<qsizetype> &values)
{
    // Patience sorting: tails[length - 1] is the position ending the best run of that length so
    // far, previous[] walks each run back.
    QList<qsizetype> tails;
    QList<qsizetype> previous(values.size(), -1);
    for (qsizetype at = 0; at < values.size(); ++at) {
        if (values[at] < 0)
            continue;
        const auto place = std::lower_bound(tails.begin(), tails.end(), values[at],
            [&](qsizetype tail, qsizetype value) { return values[tail] < value; });
        if (place != tails.begin())
            previous[at] = *(place - 1);
        if (place == tails.end())
            tails.append(at);
        else
            *place = at;
    }
    QList<qsizetype> run(tails.size());
    qsizetype at = tails.isEmpty() ? -1 : tails.back();
    for (qsizetype length = tails.size(); length > 0; --length) {
        run[length - 1] = at;
        at = previous[at];
    }
    return run;
}

} // namespace Quorvel
