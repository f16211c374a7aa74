#include "TabEdits.h"

#include "core/ExtensionRequests.h"
#include "core/StoreContext.h"
#include "core/StoreErrors.h"
#include "core/connections/BrowserRequests.h"
#include "core/runtime/LocalInsightsService.h"

#include "model/RussianText.h"
#include "model/URLNormalizationService.h"
#include "platform/Clock.h"

namespace Quorvel {

namespace {

// Built outside the coroutine: g++ 12 cannot keep an initializer list's array alive across a
// suspension point.
QJsonObject sleepingParameters(const QString &nativeID, bool sleeping)
{
    return QJsonObject { { QStringLiteral("nativeID"), nativeID }, { QStringLiteral("sleeping"), sleeping } };
}

template<typename Library> auto *findMode(Library &library, const QUuid &modeID)
{
    decltype(&library.modes.front()) found = nullptr;
    for (auto &mode : library.modes) {
        if (mode.id == modeID) {
            found = &mode;
            break;
        }
    }
    return found;
}

template<typename Library> auto *findActiveTab(Library &library, const QUuid &tabID)
{
    auto *mode = findMode(library, library.activeModeID);
    decltype(&mode->tabs.front()) found = nullptr;
    if (!mode)
        return found;
    for (auto &tab : mode->tabs) {
        if (tab.id == tabID) {
            found = &tab;
            break;
        }
    }
    return found;
}

qsizetype tabCount(const PersistedState &state)
{
    qsizetype count = 0;
    for (const WorkMode &mode : state.modes)
        count += mode.tabs.size();
    return count;
}

} // namespace

TabEdits::TabEdits(StoreContext &store, BrowserRequests &requests, Clock &clock, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_requests(requests)
    , m_clock(clock)
{
}

void TabEdits::updateRole(const QUuid &tabID, TabRole role)
{
    if (!findActiveTab(m_store.library(), tabID))
        return;
    m_store.takeUndoPoint();
    // Looked up again after the undo point, which shares the library's lists until one is
    // written. The pin follows the role only when the whole mode is saved.
    m_store.changeLibrary([&](PersistedState &library) { findActiveTab(library, tabID)->role = role; });
    m_store.saveLibrary();
}

OwnedTask<> TabEdits::toggleSleeping(QUuid tabID)
{
    m_store.clearError(StoreErrorKind::liveTab);
    return setTabSleeping(tabID, std::make_shared<UndoBatch>());
}

void TabEdits::toggleSleepingAll(const QList<QUuid> &tabIDs, bool unattended)
{
    // The requests go out together; whichever confirmation comes first takes the one undo point.
    const auto batch = std::make_shared<UndoBatch>();
    batch->unattended = unattended;
    for (const QUuid &id : tabIDs)
        setTabSleeping(id, batch);
}

OwnedTask<> TabEdits::setTabSleeping(QUuid tabID, std::shared_ptr<UndoBatch> batch)
{
    // Not beside a switch or a recovery: the tab may change mode or id meanwhile, so it is looked
    // at only once they are done.
    co_await m_requests.waitForTurn();
    const BrowserTab *found = findActiveTab(m_store.library(), tabID);
    if (!found)
        co_return;
    const BrowserTab tab = *found;
    if (tab.role == TabRole::global || tab.isProtected()) {
        m_store.showToast(QStringLiteral("Глобальные и защищённые вкладки нельзя усыплять"));
        co_return;
    }
    // A native id names a tab of the browser it was read from: asking another browser's extension
    // would put an unrelated tab of that browser to sleep.
    // An id the present connection never reported may be an earlier browser run's, now another tab.
    if (!m_store.extensionServesSelectedBrowser() || !m_store.isReportedBrowserTab(tab)
        || tab.browserNativeID->isEmpty()) {
        m_store.showToast(QStringLiteral("Обновите окно браузера и подключите расширение"));
        co_return;
    }

    const bool sleeping = !tab.isSleeping;
    QString failure;
    std::optional<QString> renumbered;
    try {
        const QJsonObject reply = co_await m_requests.request(
            ExtensionRequests::setTabSleeping, sleepingParameters(*tab.browserNativeID, sleeping));
        renumbered = ExtensionRequests::renumberedTab(reply);
    } catch (...) {
        failure = describe(std::current_exception());
    }
    if (!failure.isEmpty()) {
        m_store.showError(failure, StoreErrorKind::liveTab);
        co_return;
    }

    // Other edits ran while the browser answered, a switch among them: the tab is looked for again
    // in the mode that is active now, and when it left that mode the confirmation records nothing.
    if (!findActiveTab(m_store.library(), tabID))
        co_return;
    if (!std::exchange(batch->taken, true))
        m_store.takeUndoPoint();
    const QDateTime now = m_clock.now();
    m_store.changeLibrary([&](PersistedState &library) {
        BrowserTab *held = findActiveTab(library, tabID);
        held->isSleeping = sleeping;
        held->lastRestoredAt = sleeping ? std::nullopt : std::optional(now);
        if (renumbered)
            held->browserNativeID = renumbered;
    });
    if (renumbered)
        m_store.noteReportedBrowserTab(m_store.library().activeModeID, *renumbered);
    m_store.showToast(sleeping ? QStringLiteral("Вкладка усыплена") : QStringLiteral("Вкладка восстановлена"));
    if (batch->unattended)
        m_store.saveLibraryUnattended();
    else
        m_store.saveLibrary();
}

void TabEdits::sleepActiveMode()
{
    QList<QUuid> candidates;
    for (const BrowserTab &tab : m_store.activeMode().tabs) {
        if (tab.role != TabRole::core && tab.role != TabRole::global && !tab.isSleeping)
            candidates.append(tab.id);
    }
    if (candidates.isEmpty()) {
        m_store.showToast(QStringLiteral("Нет вкладок для усыпления"));
        return;
    }
    m_store.clearError(StoreErrorKind::liveTab);
    toggleSleepingAll(candidates);
}

void TabEdits::moveActiveTab(const BrowserTab &tab, const QUuid &targetModeID)
{
    const PersistedState &held = m_store.library();
    if (targetModeID == held.activeModeID)
        return;
    const WorkMode *active = findMode(held, held.activeModeID);
    const WorkMode *target = findMode(held, targetModeID);
    if (!active || !target)
        return;
    const qsizetype at = std::find_if(active->tabs.cbegin(), active->tabs.cend(), [&](const BrowserTab &candidate) {
        return candidate.id == tab.id;
    }) - active->tabs.cbegin();
    if (at == active->tabs.size())
        return;
    const QString targetName = target->name;
    m_store.takeUndoPoint();
    // Found again after the undo point: the library shares its lists with that copy until written.
    m_store.changeLibrary([&](PersistedState &library) {
        const BrowserTab moved = findMode(library, library.activeModeID)->tabs.takeAt(at);
        findMode(library, targetModeID)->tabs.append(moved);
    });
    m_store.saveLibrary();
    m_store.showToast(QStringLiteral("Вкладка перемещена в «") + targetName + u'»');
}

void TabEdits::excludeActiveTab(const BrowserTab &tab)
{
    if (!findMode(m_store.library(), m_store.library().activeModeID))
        return;
    m_store.takeUndoPoint();
    m_store.changeLibrary([&](PersistedState &library) {
        findMode(library, library.activeModeID)->tabs.removeIf([&](const BrowserTab &held) {
            return held.id == tab.id;
        });
    });
    m_store.saveLibrary();
    m_store.showToast(QStringLiteral("Вкладка исключена из Quorvel и оставлена в браузере"));
}

void TabEdits::cleanDuplicateTabs()
{
    m_store.takeUndoPoint();
    const qsizetype before = tabCount(m_store.library());
    // Also without duplicates: every kept tab takes its canonical address, which the next switch
    // still matches to the browser's own spelling.
    m_store.changeLibrary([](PersistedState &library) {
        for (WorkMode &mode : library.modes)
            mode.tabs = URLNormalizationService::deduplicated(mode.tabs);
    });
    const qsizetype removed = before - tabCount(m_store.library());
    m_store.saveLibrary();
    m_store.showToast(removed != 0 ? QStringLiteral("Удалено дубликатов: ") + QString::number(removed)
                                   : QStringLiteral("Дубликатов не найдено"));
}

void TabEdits::moveStaleTabsToInbox()
{
    const QDateTime cutoff = LocalInsightsService::staleCutoff(m_clock.now());
    m_store.takeUndoPoint();
    QList<BrowserTab> moved;
    m_store.changeLibrary([&](PersistedState &library) {
        for (WorkMode &mode : library.modes) {
            QSet<QUuid> staleIDs;
            for (const BrowserTab &tab : mode.tabs) {
                if (!LocalInsightsService::isStale(tab, cutoff))
                    continue;
                BrowserTab copy = tab;
                copy.role = TabRole::temporary;
                moved.append(copy);
                staleIDs.insert(tab.id);
            }
            if (!staleIDs.isEmpty())
                mode.tabs.removeIf([&](const BrowserTab &tab) { return staleIDs.contains(tab.id); });
        }
        QSet<QString> inboxURLs;
        for (const BrowserTab &tab : library.inbox)
            inboxURLs.insert(tab.url);
        QList<BrowserTab> added;
        for (const BrowserTab &tab : moved) {
            if (!inboxURLs.contains(tab.url))
                added.append(tab);
        }
        library.inbox = added + library.inbox;
    });
    m_store.saveLibrary();
    m_store.showToast(moved.isEmpty() ? QStringLiteral("Забытых вкладок не найдено")
                                      : RussianText::tabs(moved.size()) + QStringLiteral(" перемещено во временные"));
}

} // namespace Quorvel
