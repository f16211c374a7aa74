// Sorting the inbox: filing, postponing, resuming, closing and restoring temporary tabs.

#include "AppStore.h"
#include "InboxReturnTimes.h"
#include "library/LibraryChain.h"

#include "model/RussianText.h"
#include "platform/Clock.h"

namespace Quorvel {

namespace {

using LibraryChain::recentlyClosedLimit;
constexpr qint64 minimumPostponeSeconds = 60;

qsizetype inboxPosition(const PersistedState &state, const QUuid &tabID)
{
    for (qsizetype at = 0; at < state.inbox.size(); ++at) {
        if (state.inbox[at].id == tabID)
            return at;
    }
    return -1;
}

// Newest first, one entry per tab, at most 100: closing a tab again replaces its older entry, so a
// double click cannot make one tab restorable twice.
void recordClosed(PersistedState &state, const QList<BrowserTab> &closed)
{
    QList<BrowserTab> recorded;
    QSet<QUuid> ids;
    for (const BrowserTab &tab : closed + state.recentlyClosedTabs) {
        if (recorded.size() == recentlyClosedLimit)
            break;
        if (ids.contains(tab.id))
            continue;
        ids.insert(tab.id);
        recorded.append(tab);
    }
    state.recentlyClosedTabs = recorded;
}

HistoryEvent tabEvent(HistoryEventKind kind, const QString &title, const BrowserTab &tab, const QDateTime &now)
{
    HistoryEvent event;
    event.id = QUuid::createUuid();
    event.kind = kind;
    event.title = title;
    event.detail = tab.title;
    event.createdAt = now;
    if (kind == HistoryEventKind::closedTabs)
        event.closedTabID = tab.id;
    return event;
}

HistoryEvent closedEvent(const BrowserTab &tab, const QDateTime &now)
{
    return tabEvent(HistoryEventKind::closedTabs, QStringLiteral("Временная вкладка закрыта"), tab, now);
}

} // namespace

void AppStore::moveInboxTab(const BrowserTab &tab, const QUuid &targetModeID)
{
    const qsizetype at = inboxPosition(m_state, tab.id);
    if (at < 0 || !findMode(targetModeID))
        return;
    checkpoint();
    // Modes are written only through pointers taken after the undo point, which shares the
    // library's lists until one of them is written.
    BrowserTab filed = m_state.inbox.takeAt(at);
    filed.role = TabRole::session;
    WorkMode *target = findMode(targetModeID);
    target->tabs.append(filed);
    publishState();
    setToast(QStringLiteral("Сохранено в «") + target->name + u'»');
    persist();
}

void AppStore::moveInboxTabToActive(const BrowserTab &tab, TabRole role)
{
    const qsizetype at = inboxPosition(m_state, tab.id);
    if (at < 0 || !findMode(m_state.activeModeID))
        return;
    checkpoint();
    BrowserTab filed = m_state.inbox.takeAt(at);
    filed.role = role;
    WorkMode *active = findMode(m_state.activeModeID);
    active->tabs.append(filed);
    publishState();
    setToast(QStringLiteral("Сохранено в «") + active->name + u'»');
    persist();
}

void AppStore::saveSelectedInboxTabs(const QSet<QUuid> &tabIDs)
{
    if (tabIDs.isEmpty())
        return;
    if (!findMode(m_state.activeModeID))
        return;
    checkpoint();
    WorkMode *active = findMode(m_state.activeModeID);
    QList<BrowserTab> selected;
    for (const BrowserTab &tab : m_state.inbox) {
        if (tabIDs.contains(tab.id)) {
            selected.append(tab);
            selected.last().role = TabRole::session;
        }
    }
    m_state.inbox.removeIf([&](const BrowserTab &tab) { return tabIDs.contains(tab.id); });
    active->tabs.append(selected);
    const QString modeName = active->name;
    publishState();
    persist();
    setToast(RussianText::tabs(selected.size()) + QStringLiteral(" сохранено в «") + modeName + u'»');
}

void AppStore::postponeInboxTab(const BrowserTab &tab, const std::optional<QDateTime> &until)
{
    const qsizetype at = inboxPosition(m_state, tab.id);
    if (at < 0)
        return;
    checkpoint();
    const QDateTime now = m_clock.now();
    const QDateTime returnsAt
        = std::max(until.value_or(InboxReturnTimes::tomorrowMorning(now)), now.addSecs(minimumPostponeSeconds));
    BrowserTab postponed = m_state.inbox.takeAt(at);
    postponed.postponedUntil = returnsAt;
    m_state.inbox.append(postponed);
    publishState();
    setToast(QStringLiteral("Вкладка вернётся ") + RussianText::dateAndTime(returnsAt));
    persist();
}

void AppStore::postponeInboxTabs(const QSet<QUuid> &tabIDs, const QDateTime &until)
{
    if (tabIDs.isEmpty())
        return;
    checkpoint();
    const QDateTime returnsAt = std::max(until, m_clock.now().addSecs(minimumPostponeSeconds));
    for (BrowserTab &tab : m_state.inbox) {
        if (tabIDs.contains(tab.id))
            tab.postponedUntil = returnsAt;
    }
    // Tabs waiting for review first, in their order; then the postponed ones by their return.
    std::stable_sort(m_state.inbox.begin(), m_state.inbox.end(), [](const BrowserTab &a, const BrowserTab &b) {
        if (!b.postponedUntil)
            return false;
        return !a.postponedUntil || *a.postponedUntil < *b.postponedUntil;
    });
    publishState();
    setToast(QStringLiteral("Отложено вкладок: ") + QString::number(tabIDs.size()));
    persist();
}

void AppStore::resumeInboxTab(const BrowserTab &tab)
{
    const qsizetype at = inboxPosition(m_state, tab.id);
    if (at < 0)
        return;
    checkpoint();
    BrowserTab resumed = m_state.inbox.takeAt(at);
    resumed.postponedUntil.reset();
    m_state.inbox.prepend(resumed);
    publishState();
    setToast(QStringLiteral("Вкладка возвращена на разбор"));
    persist();
}

void AppStore::closeInboxTab(const BrowserTab &tab)
{
    // The tab as the screen showed it is kept, also when a switch or another window already took
    // it out of the inbox: the user closed it and may want it back.
    checkpoint();
    m_state.inbox.removeIf([&](const BrowserTab &held) { return held.id == tab.id; });
    recordClosed(m_state, { tab });
    m_state.history.prepend(closedEvent(tab, m_clock.now()));
    publishState();
    persist();
}

void AppStore::closeSelectedInboxTabs(const QSet<QUuid> &tabIDs)
{
    if (tabIDs.isEmpty())
        return;
    checkpoint();
    QList<BrowserTab> closed;
    for (const BrowserTab &tab : m_state.inbox) {
        if (tabIDs.contains(tab.id))
            closed.append(tab);
    }
    m_state.inbox.removeIf([&](const BrowserTab &tab) { return tabIDs.contains(tab.id); });
    recordClosed(m_state, closed);
    const QDateTime now = m_clock.now();
    for (const BrowserTab &tab : closed)
        m_state.history.prepend(closedEvent(tab, now));
    publishState();
    persist();
    setToast(RussianText::tabs(closed.size()) + QStringLiteral(" закрыто · доступно восстановление"));
}

void AppStore::restoreClosedTab(const QUuid &tabID)
{
    const auto found = std::find_if(m_state.recentlyClosedTabs.cbegin(), m_state.recentlyClosedTabs.cend(),
        [&](const BrowserTab &tab) { return tab.id == tabID; });
    if (found == m_state.recentlyClosedTabs.cend()) {
        setToast(QStringLiteral("Закрытая вкладка больше недоступна"));
        return;
    }
    checkpoint();
    BrowserTab restored = *found;
    restored.role = TabRole::temporary;
    m_state.recentlyClosedTabs.removeIf([&](const BrowserTab &tab) { return tab.id == tabID; });
    // The inbox may hold the tab already: a library written before closing replaced older entries
    // lists a tab twice, and a tab filed into a mode can come back as stale. One tab per id.
    if (inboxPosition(m_state, tabID) < 0)
        m_state.inbox.prepend(restored);
    m_state.history.prepend(tabEvent(
        HistoryEventKind::restored, QStringLiteral("Временная вкладка восстановлена"), restored, m_clock.now()));
    publishState();
    persist();
    setToast(QStringLiteral("Вкладка возвращена во временные"));
}

} // namespace Quorvel
