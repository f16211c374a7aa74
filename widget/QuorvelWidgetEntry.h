#pragma once

#include <QDateTime>
#include <QString>

namespace Quorvel {

class Clock;

// One entry of the widget's timeline: what the widget draws, and the moment it was published.
struct QuorvelWidgetEntry {
    QDateTime date;
    QString modeName;
    QString symbol;
    qint64 tabCount = 0;
    qint64 inboxCount = 0;

    // The fixed entry for when no summary can be shown: made once per process, on first use,
    // dated by the clock of that first use.
    static const QuorvelWidgetEntry &placeholder(const Clock &clock);

    bool operator==(const QuorvelWidgetEntry &) const = default;
};

} // namespace Quorvel
