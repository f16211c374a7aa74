/*
 * Splits the inbox by return time, filters modes and formats return times. The functions work from
 * their arguments, the current moment included, and return new lists or strings, so a caller can
 * use one moment for a whole refresh.
 */
#include "ui/screens/inbox/InboxLists.h"

#include <QRegularExpression>

#include <algorithm>

namespace Quorvel::InboxLists {

Partition partition(const QList<BrowserTab> &inbox, const QDateTime &now)
{
    Partition lists;
    for (const BrowserTab &tab : inbox) {
        // A tab due exactly now counts as returned: at 09:00 sharp, one postponed until 09:00 is
        // visible.
        if (tab.postponedUntil && *tab.postponedUntil > now)
            lists.postponed.append(tab);
        else
            lists.visible.append(tab);
    }
    // The comparator can dereference both dates because only tabs with a return time were put in
    // this list.
    std::stable_sort(lists.postponed.begin(), lists.postponed.end(),
        [](const BrowserTab &a, const BrowserTab &b) { return *a.postponedUntil < *b.postponedUntil; });
    return lists;
}

QList<WorkMode> moveTargets(const PersistedState &state)
{
    QList<WorkMode> targets;
    for (const WorkMode &mode : state.modes) {
        if (!mode.isArchived)
            targets.append(mode);
    }
    return targets;
}

QString hourMinutePattern(const QLocale &locale)
{
    // The locale's own short time format decides the hour's digits and whether it uses AM/PM;
    // seconds, which some locales' short format carries, are left out.
    const QString timeFormat = locale.timeFormat(QLocale::ShortFormat);
    static const QRegularExpression hourToken(QStringLiteral("H+|h+"));
    const QRegularExpressionMatch hour = hourToken.match(timeFormat);
    // At most two hour letters are kept: "H:mm:ss" becomes "H:mm". With an AM/PM marker they are
    // lowered, since "H" would print 24-hour values.
    QString hourPattern = hour.hasMatch() ? hour.captured().left(2) : QStringLiteral("HH");
    const bool twelveHours = timeFormat.contains(QLatin1Char('a'), Qt::CaseInsensitive);
    if (twelveHours)
        hourPattern = hourPattern.toLower();
    return hourPattern + QStringLiteral(":mm") + (twelveHours ? QStringLiteral(" AP") : QString());
}

QString returnTimeText(const QDateTime &moment, const QLocale &locale)
{
    return locale.toString(moment.toLocalTime(), QStringLiteral("d MMM, ") + hourMinutePattern(locale));
}

} // namespace Quorvel::InboxLists
