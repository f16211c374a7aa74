#include "SwitchTakeBack.h"

namespace Quorvel::SwitchTakeBack {

namespace {

qsizetype indexOf(const QList<BrowserTab> &tabs, const QUuid &id)
{
    for (qsizetype at = 0; at < tabs.size(); ++at) {
        if (tabs[at].id == id)
            return at;
    }
    return -1;
}

// A field the switch set and nothing changed since gets its old value; one changed since keeps it.
template<typename Field> void takeBack(Field &now, const Field &applied, const Field &before)
{
    if (now == applied)
        now = before;
}

BrowserTab takeBackTab(BrowserTab now, const BrowserTab &applied, const BrowserTab &before)
{
    takeBack(now.browserNativeID, applied.browserNativeID, before.browserNativeID);
    takeBack(now.title, applied.title, before.title);
    takeBack(now.url, applied.url, before.url);
    takeBack(now.domain, applied.domain, before.domain);
    takeBack(now.role, applied.role, before.role);
    takeBack(now.isPinned, applied.isPinned, before.isPinned);
    takeBack(now.isSleeping, applied.isSleeping, before.isSleeping);
    takeBack(now.estimatedMemoryMB, applied.estimatedMemoryMB, before.estimatedMemoryMB);
    takeBack(now.lastActiveAt, applied.lastActiveAt, before.lastActiveAt);
    takeBack(now.groupName, applied.groupName, before.groupName);
    takeBack(now.customIconPath, applied.customIconPath, before.customIconPath);
    takeBack(now.postponedUntil, applied.postponedUntil, before.postponedUntil);
    takeBack(now.lastRestoredAt, applied.lastRestoredAt, before.lastRestoredAt);
    return now;
}

} // namespace

QList<BrowserTab> tabs(
    const QList<BrowserTab> &before, const QList<BrowserTab> &applied, const QList<BrowserTab> &current)
{
    QList<BrowserTab> result;
    // The tabs that were there, in their old order: those the switch took out come back, those
    // the user took out meanwhile stay out.
    for (const BrowserTab &old : before) {
        const qsizetype inApplied = indexOf(applied, old.id);
        const qsizetype inCurrent = indexOf(current, old.id);
        if (inApplied < 0)
            result.append(inCurrent < 0 ? old : current[inCurrent]);
        else if (inCurrent >= 0)
            result.append(takeBackTab(current[inCurrent], applied[inApplied], old));
    }
    // Of the tabs that were not there, those the switch added go; those the user added stay,
    // after the tab they followed.
    for (qsizetype at = 0; at < current.size(); ++at) {
        const BrowserTab &tab = current[at];
        if (indexOf(before, tab.id) >= 0 || indexOf(applied, tab.id) >= 0)
            continue;
        qsizetype place = 0;
        for (qsizetype previous = at - 1; previous >= 0; --previous) {
            if (const qsizetype found = indexOf(result, current[previous].id); found >= 0) {
                place = found + 1;
                break;
            }
        }
        result.insert(place, tab);
    }
    return result;
}

} // namespace Quorvel::SwitchTakeBack
