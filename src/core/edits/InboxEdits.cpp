/*
 * Moves tabs between the inbox, the modes and the recently closed list, and writes history for
 * closing and restoring. An edit takes an undo point, changes the lists inside changeLibrary and
 * then saves; the undo point has to come first, or undo would lead back to the state after the
 * change. Where a tab's position is found before the undo point, the lambda reuses that index, so
 * nothing may change the inbox in between. Closed tabs stay in a bounded list, from which
 * restoreClosed puts them back into the inbox.
 */
#include "InboxEdits.h"

#include "core/edits/InboxReturnTimes.h"
#include "core/StoreContext.h"
#include "core/library/LibraryChain.h"

#include "model/RussianText.h"
#include "platform/Clock.h"

namespace Quorvel {

namespace {

using LibraryChain::recentlyClosedLimit;
// Lower bound for both ways of postponing: a return time in the past or only seconds ahead is
// moved to a minute from now.
constexpr qint64 minimumPostponeSeconds = 60;

// Gives the index of the first tab with this id, or -1. Callers test for -1 before takeAt, which
// needs a valid index.
qsizetype inboxPosition(const PersistedState &state, const QUuid &tabID)
{
    for (qsizetype at = 0; at < state.inbox.size(); ++at) {
        if (state.inbox[at].id == tabID)
            return at;
    }
    return -1;
}

// Guards modeOf. It is asked before the undo point, so that a refused edit leaves no empty undo
// step.
bool hasMode(const PersistedState &state, const QUuid &modeID)
{
    return std::any_of(
        state.modes.cbegin(), state.modes.cend(), [&](const WorkMode &mode) { return mode.id == modeID; });
}

// Requires that hasMode holds for this id, because the search result is dereferenced without a
// check. The reference points into the modes list and must not be kept once that list grows,
// shrinks or is reordered.
WorkMode &modeOf(PersistedState &state, const QUuid &modeID)
{
    return *std::find_if(
        state.modes.begin(), state.modes.end(), [&](const WorkMode &mode) { return mode.id == modeID; });
}

// Newest first, one entry per tab, at most 100: closing a tab again replaces its older entry, so a
// double click cannot make one tab restorable twice.
void recordClosed(PersistedState &state, const QList<BrowserTab> &closed)
{
    // The newly closed tabs stand first in the joined list, so on a repeated id the newer copy
    // wins and the older one is skipped. With a limit of 100, 98 held tabs and 3 new ones with
    // other ids make 101, and the oldest falls off.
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
    // Only a closing event carries the tab's id; a restored event leaves the field unset.
    if (kind == HistoryEventKind::closedTabs)
        event.closedTabID = tab.id;
    return event;
}

HistoryEvent closedEvent(const BrowserTab &tab, const QDateTime &now)
{
    return tabEvent(HistoryEventKind::closedTabs, QStringLiteral("Временная вкладка закрыта"), tab, now);
}

} // namespace

InboxEdits::InboxEdits(StoreContext &store, Clock &clock)
    : m_store(store)
    , m_clock(clock)
{
}

void InboxEdits::moveTab(const BrowserTab &tab, const QUuid &targetModeID)
{
    // Only the id of the passed tab is used: what gets filed is the library's own copy, so an
    // outdated row cannot overwrite newer data. A tab already gone or a deleted target ends the
    // edit silently.
    const qsizetype at = inboxPosition(m_store.library(), tab.id);
    if (at < 0 || !hasMode(m_store.library(), targetModeID))
        return;
    m_store.takeUndoPoint();
    // Modes are written only through references taken after the undo point, which shares the
    // library's lists until one of them is written.
    QString targetName;
    m_store.changeLibrary([&](PersistedState &library) {
        BrowserTab filed = library.inbox.takeAt(at);
        filed.role = TabRole::session;
        WorkMode &target = modeOf(library, targetModeID);
        target.tabs.append(filed);
        // Copied out because the message is built after the change, when the reference is no
        // longer in scope.
        targetName = target.name;
    });
    m_store.showToast(QStringLiteral("Сохранено в «") + targetName + u'»');
    m_store.saveLibrary();
}

void InboxEdits::moveTabToActive(const BrowserTab &tab, TabRole role)
{
    const qsizetype at = inboxPosition(m_store.library(), tab.id);
    if (at < 0 || !hasMode(m_store.library(), m_store.library().activeModeID))
        return;
    m_store.takeUndoPoint();
    QString activeName;
    m_store.changeLibrary([&](PersistedState &library) {
        BrowserTab filed = library.inbox.takeAt(at);
        // The caller picks the role here, while moveTab files as a session tab.
        filed.role = role;
        WorkMode &active = modeOf(library, library.activeModeID);
        active.tabs.append(filed);
        activeName = active.name;
    });
    m_store.showToast(QStringLiteral("Сохранено в «") + activeName + u'»');
    m_store.saveLibrary();
}

void InboxEdits::saveSelected(const QSet<QUuid> &tabIDs)
{
    if (tabIDs.isEmpty())
        return;
    if (!hasMode(m_store.library(), m_store.library().activeModeID))
        return;
    m_store.takeUndoPoint();
    qsizetype saved = 0;
    QString modeName;
    m_store.changeLibrary([&](PersistedState &library) {
        // Copies are collected before removeIf deletes the originals. They follow the inbox order,
        // since a QSet has no order of its own.
        QList<BrowserTab> selected;
        for (const BrowserTab &tab : std::as_const(library.inbox)) {
            if (tabIDs.contains(tab.id)) {
                selected.append(tab);
                selected.last().role = TabRole::session;
            }
        }
        library.inbox.removeIf([&](const BrowserTab &tab) { return tabIDs.contains(tab.id); });
        WorkMode &active = modeOf(library, library.activeModeID);
        active.tabs.append(selected);
        // Counts the tabs found, not the ids asked for: 3 ids of which 2 are still in the inbox
        // give 2 in the message.
        saved = selected.size();
        modeName = active.name;
    });
    m_store.saveLibrary();
    m_store.showToast(RussianText::tabs(saved) + QStringLiteral(" сохранено в «") + modeName + u'»');
}

void InboxEdits::postpone(const BrowserTab &tab, const std::optional<QDateTime> &until)
{
    const qsizetype at = inboxPosition(m_store.library(), tab.id);
    if (at < 0)
        return;
    m_store.takeUndoPoint();
    const QDateTime now = m_clock.now();
    // One reading of the clock serves both the default and the lower bound. A time 10 seconds
    // ahead becomes 60 seconds ahead; a time 2 hours ahead stays as it is.
    const QDateTime returnsAt
        = std::max(until.value_or(InboxReturnTimes::tomorrowMorning(now)), now.addSecs(minimumPostponeSeconds));
    m_store.changeLibrary([&](PersistedState &library) {
        // The tab goes to the end of the inbox whatever its return time; only postponeAll sorts by
        // time.
        BrowserTab postponed = library.inbox.takeAt(at);
        postponed.postponedUntil = returnsAt;
        library.inbox.append(postponed);
    });
    m_store.showToast(QStringLiteral("Вкладка вернётся ") + RussianText::dateAndTime(returnsAt));
    m_store.saveLibrary();
}

void InboxEdits::postponeAll(const QSet<QUuid> &tabIDs, const QDateTime &until)
{
    if (tabIDs.isEmpty())
        return;
    m_store.takeUndoPoint();
    const QDateTime returnsAt = std::max(until, m_clock.now().addSecs(minimumPostponeSeconds));
    m_store.changeLibrary([&](PersistedState &library) {
        for (BrowserTab &tab : library.inbox) {
            if (tabIDs.contains(tab.id))
                tab.postponedUntil = returnsAt;
        }
        // Tabs waiting for review first, in their order; then the postponed ones by their return.
        std::stable_sort(library.inbox.begin(), library.inbox.end(), [](const BrowserTab &a, const BrowserTab &b) {
            // Nothing sorts before a tab without a time, and two such tabs count as equal, so the
            // stable sort keeps their order. With A due at 12:00, B without a time, C due at 10:00
            // and D without a time, the result is B, D, C, A.
            if (!b.postponedUntil)
                return false;
            return !a.postponedUntil || *a.postponedUntil < *b.postponedUntil;
        });
    });
    m_store.showToast(QStringLiteral("Отложено вкладок: ") + QString::number(tabIDs.size()));
    m_store.saveLibrary();
}

void InboxEdits::resume(const BrowserTab &tab)
{
    const qsizetype at = inboxPosition(m_store.library(), tab.id);
    if (at < 0)
        return;
    m_store.takeUndoPoint();
    m_store.changeLibrary([&](PersistedState &library) {
        BrowserTab resumed = library.inbox.takeAt(at);
        // Without a return time the tab counts as waiting again, and prepending puts it ahead of
        // the rest.
        resumed.postponedUntil.reset();
        library.inbox.prepend(resumed);
    });
    m_store.showToast(QStringLiteral("Вкладка возвращена на разбор"));
    m_store.saveLibrary();
}

void InboxEdits::close(const BrowserTab &tab)
{
    // The tab as the screen showed it is kept, also when a switch or another window already took
    // it out of the inbox: the user closed it and may want it back.
    m_store.takeUndoPoint();
    const QDateTime now = m_clock.now();
    m_store.changeLibrary([&](PersistedState &library) {
        // Removes nothing when the tab is already gone; the closed list and the history are still
        // written from the passed tab.
        library.inbox.removeIf([&](const BrowserTab &held) { return held.id == tab.id; });
        recordClosed(library, { tab });
        library.history.prepend(closedEvent(tab, now));
    });
    m_store.saveLibrary();
}

void InboxEdits::closeSelected(const QSet<QUuid> &tabIDs)
{
    if (tabIDs.isEmpty())
        return;
    m_store.takeUndoPoint();
    // The tabs are copied before the change removes them, since the closed list and the history
    // both need their contents.
    QList<BrowserTab> closed;
    for (const BrowserTab &tab : m_store.library().inbox) {
        if (tabIDs.contains(tab.id))
            closed.append(tab);
    }
    const QDateTime now = m_clock.now();
    m_store.changeLibrary([&](PersistedState &library) {
        library.inbox.removeIf([&](const BrowserTab &tab) { return tabIDs.contains(tab.id); });
        recordClosed(library, closed);
        // Prepending one by one reverses the order: closing A and B leaves A first among the
        // closed tabs but B's event on top of the history.
        for (const BrowserTab &tab : closed)
            library.history.prepend(closedEvent(tab, now));
    });
    m_store.saveLibrary();
    m_store.showToast(RussianText::tabs(closed.size()) + QStringLiteral(" закрыто · доступно восстановление"));
}

void InboxEdits::restoreClosed(const QUuid &tabID)
{
    const QList<BrowserTab> &recentlyClosed = m_store.library().recentlyClosedTabs;
    const auto found = std::find_if(
        recentlyClosed.cbegin(), recentlyClosed.cend(), [&](const BrowserTab &tab) { return tab.id == tabID; });
    if (found == recentlyClosed.cend()) {
        m_store.showToast(QStringLiteral("Закрытая вкладка больше недоступна"));
        return;
    }
    // Copied out, because the change below removes the entry the iterator points to.
    BrowserTab restored = *found;
    // The tab comes back as temporary, whatever role it was closed with.
    restored.role = TabRole::temporary;
    m_store.takeUndoPoint();
    const HistoryEvent event = tabEvent(
        HistoryEventKind::restored, QStringLiteral("Временная вкладка восстановлена"), restored, m_clock.now());
    m_store.changeLibrary([&](PersistedState &library) {
        library.recentlyClosedTabs.removeIf([&](const BrowserTab &tab) { return tab.id == tabID; });
        // The inbox may hold the tab already: a library written before closing replaced older
        // entries lists a tab twice, and a tab filed into a mode can come back as stale. One tab
        // per id.
        if (inboxPosition(library, tabID) < 0)
            library.inbox.prepend(restored);
        // The event is written even when the inbox already held the tab, because the entry has
        // left the closed list either way.
        library.history.prepend(event);
    });
    m_store.saveLibrary();
    m_store.showToast(QStringLiteral("Вкладка возвращена во временные"));
}

} // namespace Quorvel
