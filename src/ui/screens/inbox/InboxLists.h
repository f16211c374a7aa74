#pragma once

#include "model/Records.h"

#include <QList>
#include <QLocale>

namespace Quorvel::InboxLists {

// The inbox at one moment: the tabs waiting for review (no return time, or one not later than
// now) in inbox order, and the postponed ones by return time, equal times in inbox order. Every
// inbox tab is in exactly one of them.
struct Partition {
    QList<BrowserTab> visible;
    QList<BrowserTab> postponed;
};
Partition partition(const QList<BrowserTab> &inbox, const QDateTime &now);

// The modes a tab can be moved into: those not archived, in library order, the active one too.
QList<WorkMode> moveTargets(const PersistedState &state);

// When a postponed tab comes back, in local time: day, abbreviated month, hours and minutes in the
// locale's way ("15 дек., 09:00", "15 Dec, 9:00 AM").
QString returnTimeText(const QDateTime &moment, const QLocale &locale);
// The locale's hours and minutes without seconds: "HH:mm", "h:mm AP".
QString hourMinutePattern(const QLocale &locale);

} // namespace Quorvel::InboxLists
