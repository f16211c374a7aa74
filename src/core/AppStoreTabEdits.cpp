// Roles, sleep, moves and clean-ups of the tabs recorded in the modes.

#include "AppStore.h"

#include "ExtensionRequests.h"
#include "runtime/LocalInsightsService.h"
#include "StoreErrors.h"

#include "connectors/NativeMessagingBridge.h"
#include "model/RussianText.h"
#include "model/URLNormalizationService.h"
#include "platform/Clock.h"

#include <QPointer>

namespace Quorvel {

namespace {

// Built outside the coroutine: g++ 12 cannot keep an initializer list's array alive across a
// suspension point.
QJsonObject sleepingParameters(const QString &nativeID, bool sleeping)
{
    return QJsonObject { { QStringLiteral("nativeID"), nativeID }, { QStringLiteral("sleeping"), sleeping } };
}

BrowserTab *findTab(WorkMode *mode, const QUuid &tabID)
{
    if (!mode)
        return nullptr;
    for (BrowserTab &tab : mode->tabs) {
        if (tab.id == tabID)
            return &tab;
    }
    return nullptr;
}

qsizetype tabCount(const PersistedState &state)
{
    qsizetype count = 0;
    for (const WorkMode &mode : state.modes)
        count += mode.tabs.size();
    return count;
}

} // namespace

void AppStore::updateRole(const QUuid &tabID, TabRole role)
{
    if (!findTab(findMode(m_state.activeModeID), tabID))
        return;
    checkpoint();
    // Looked up again after the undo point, which shares the library's lists until one is
    // written. The pin follows the role only when the whole mode is saved.
    findTab(findMode(m_state.activeModeID), tabID)->role = role;
    publishState();
    persist();
}

OwnedTask<> AppStore::toggleSleeping(QUuid tabID)
{
    clearLastError(ErrorKind::liveTab);
    return setTabSleeping(tabID, std::make_shared<UndoBatch>());
}

OwnedTask<> AppStore::setTabSleeping(QUuid tabID, std::shared_ptr<UndoBatch> batch)
{
    const BrowserTab *found = findTab(findMode(m_state.activeModeID), tabID);
    if (!found)
        co_return;
    const BrowserTab tab = *found;
    if (tab.role == TabRole::global || tab.isProtected()) {
        setToast(QStringLiteral("Глобальные и защищённые вкладки нельзя усыплять"));
        co_return;
    }
    // A native id names a tab of the browser it was read from: asking another browser's extension
    // would put an unrelated tab of that browser to sleep.
    // An id the present connection never reported may be an earlier browser run's, now another tab.
    if (!m_bridge->isExtensionConnected() || !connectedExtensionMatchesSelectedBrowser() || !isReportedBrowserTab(tab)
        || tab.browserNativeID->isEmpty()) {
        setToast(QStringLiteral("Обновите окно браузера и подключите расширение"));
        co_return;
    }

    const bool sleeping = !tab.isSleeping;
    QString failure;
    try {
        co_await m_bridge->request(
            ExtensionRequests::setTabSleeping, sleepingParameters(*tab.browserNativeID, sleeping));
    } catch (...) {
        failure = describe(std::current_exception());
    }
    if (!failure.isEmpty()) {
        showError(failure, ErrorKind::liveTab);
        co_return;
    }

    // Other edits ran while the browser answered, a switch among them: the tab is looked for again
    // in the mode that is active now, and when it left that mode the confirmation records nothing.
    if (!findTab(findMode(m_state.activeModeID), tabID))
        co_return;
    if (!std::exchange(batch->taken, true))
        checkpoint();
    BrowserTab *held = findTab(findMode(m_state.activeModeID), tabID);
    held->isSleeping = sleeping;
    held->lastRestoredAt = sleeping ? std::nullopt : std::optional(m_clock.now());
    publishState();
    setToast(sleeping ? QStringLiteral("Вкладка усыплена") : QStringLiteral("Вкладка восстановлена"));
    persist();
}

void AppStore::sleepActiveMode()
{
    QList<QUuid> candidates;
    for (const BrowserTab &tab : activeMode().tabs) {
        if (tab.role != TabRole::core && tab.role != TabRole::global && !tab.isSleeping)
            candidates.append(tab.id);
    }
    if (candidates.isEmpty()) {
        setToast(QStringLiteral("Нет вкладок для усыпления"));
        return;
    }
    clearLastError(ErrorKind::liveTab);
    // The requests go out together; whichever confirmation comes first takes the one undo point.
    const auto batch = std::make_shared<UndoBatch>();
    for (const QUuid &id : candidates)
        setTabSleeping(id, batch);
}

void AppStore::moveActiveTab(const BrowserTab &tab, const QUuid &targetModeID)
{
    if (targetModeID == m_state.activeModeID)
        return;
    const WorkMode *active = std::as_const(*this).findMode(m_state.activeModeID);
    const WorkMode *target = std::as_const(*this).findMode(targetModeID);
    if (!active || !target)
        return;
    const qsizetype at = std::find_if(active->tabs.cbegin(), active->tabs.cend(), [&](const BrowserTab &candidate) {
        return candidate.id == tab.id;
    }) - active->tabs.cbegin();
    if (at == active->tabs.size())
        return;
    const QString targetName = target->name;
    checkpoint();
    // Found again after the undo point: the library shares its lists with that copy until written.
    const BrowserTab moved = findMode(m_state.activeModeID)->tabs.takeAt(at);
    findMode(targetModeID)->tabs.append(moved);
    publishState();
    persist();
    setToast(QStringLiteral("Вкладка перемещена в «") + targetName + u'»');
}

void AppStore::excludeActiveTab(const BrowserTab &tab)
{
    if (!findMode(m_state.activeModeID))
        return;
    checkpoint();
    findMode(m_state.activeModeID)->tabs.removeIf([&](const BrowserTab &held) { return held.id == tab.id; });
    publishState();
    persist();
    setToast(QStringLiteral("Вкладка исключена из Quorvel и оставлена в браузере"));
}

void AppStore::cleanDuplicateTabs()
{
    checkpoint();
    const qsizetype before = tabCount(m_state);
    // Also without duplicates: every kept tab takes its canonical address, which the next switch
    // still matches to the browser's own spelling.
    for (WorkMode &mode : m_state.modes)
        mode.tabs = URLNormalizationService::deduplicated(mode.tabs);
    const qsizetype removed = before - tabCount(m_state);
    publishState();
    persist();
    setToast(removed != 0 ? QStringLiteral("Удалено дубликатов: ") + QString::number(removed)
                          : QStringLiteral("Дубликатов не найдено"));
}

void AppStore::moveStaleTabsToInbox()
{
    const QDateTime cutoff = LocalInsightsService::staleCutoff(m_clock.now());
    checkpoint();
    QList<BrowserTab> moved;
    for (WorkMode &mode : m_state.modes) {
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
    for (const BrowserTab &tab : m_state.inbox)
        inboxURLs.insert(tab.url);
    QList<BrowserTab> added;
    for (const BrowserTab &tab : moved) {
        if (!inboxURLs.contains(tab.url))
            added.append(tab);
    }
    m_state.inbox = added + m_state.inbox;
    publishState();
    persist();
    setToast(moved.isEmpty() ? QStringLiteral("Забытых вкладок не найдено")
                             : RussianText::tabs(moved.size()) + QStringLiteral(" перемещено во временные"));
}

} // namespace Quorvel
