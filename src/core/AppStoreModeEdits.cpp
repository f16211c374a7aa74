// Adding, duplicating, saving, reordering, archiving and deleting modes.

#include "AppStore.h"

#include "model/BoundedText.h"
#include "model/URLNormalizationService.h"
#include "platform/Clock.h"

namespace Quorvel {

namespace {

const QString newModeName = QStringLiteral("Новый режим");
const QString copySuffix = QStringLiteral(" — копия");
const QString noShortcut = QStringLiteral("—");

QSet<QString> modeNames(const PersistedState &state)
{
    QSet<QString> names;
    for (const WorkMode &mode : state.modes)
        names.insert(mode.name);
    return names;
}

// The candidate itself when free, else the candidate followed by " 2", " 3", ...
QString freeName(const QSet<QString> &taken, const QString &candidate)
{
    if (!taken.contains(candidate))
        return candidate;
    for (qint64 n = 2;; ++n) {
        const QString numbered = candidate + u' ' + QString::number(n);
        if (!taken.contains(numbered))
            return numbered;
    }
}

qsizetype positionOf(const QList<WorkMode> &modes, const QUuid &id)
{
    for (qsizetype at = 0; at < modes.size(); ++at) {
        if (modes[at].id == id)
            return at;
    }
    return -1;
}

// What the user saved, as the library keeps it: a name, one tab per page, pins that follow the
// roles, and a first tab that survives the next switch.
WorkMode prepared(const WorkMode &edited, const QDateTime &now)
{
    WorkMode mode = edited;
    // An edit stores at most modeNameLimit characters; a longer name that came with an import stays
    // as it is until the mode is edited.
    mode.name = limitedText(edited.name.trimmed(), modeNameLimit).trimmed();
    if (mode.name.isEmpty())
        mode.name = QStringLiteral("Без названия");
    mode.updatedAt = now;
    mode.tabs = URLNormalizationService::deduplicated(edited.tabs);
    for (qsizetype at = 0; at < mode.tabs.size(); ++at) {
        BrowserTab &tab = mode.tabs[at];
        if (tab.role == TabRole::core) {
            tab.isPinned = true;
            continue;
        }
        tab.isPinned = tab.role == TabRole::global;
        if (at == 0 && tab.role == TabRole::temporary)
            tab.role = TabRole::session;
    }
    return mode;
}

} // namespace

void AppStore::addMode()
{
    checkpoint();
    WorkMode mode;
    mode.id = QUuid::createUuid();
    mode.name = freeName(modeNames(m_state), newModeName);
    mode.symbol = QStringLiteral("circle.grid.2x2");
    mode.shortcut = noShortcut;
    mode.strategy = SwitchingStrategy::sleep;
    mode.sessionGoal = QStringLiteral("Определите цель сессии");
    mode.focusPolicy.disableAutoplay = true;
    mode.memoryPolicy = MemoryPolicy { 30, false, true };
    mode.isArchived = false;
    mode.updatedAt = m_clock.now();
    m_state.modes.append(mode);
    publishState();
    persist();
}

void AppStore::duplicateMode(const WorkMode &mode)
{
    // A row of a mode deleted meanwhile must not bring it back as a copy.
    if (!findMode(mode.id))
        return;
    checkpoint();
    WorkMode copy = mode;
    copy.id = QUuid::createUuid();
    const QString base = QString(mode.name).remove(copySuffix);
    copy.name = freeName(modeNames(m_state), base + copySuffix);
    copy.shortcut = noShortcut;
    copy.updatedAt = m_clock.now();
    for (BrowserTab &tab : copy.tabs)
        tab.id = QUuid::createUuid();
    m_state.modes.append(copy);
    publishState();
    persist();
}

void AppStore::updateMode(const WorkMode &edited)
{
    const qsizetype at = positionOf(m_state.modes, edited.id);
    if (at < 0)
        return;
    const WorkMode saved = prepared(edited, m_clock.now());
    checkpoint();
    m_state.modes[at] = saved;
    publishState();
    persist();
    if (saved.id == m_state.activeModeID)
        sendPolicyQuietly(saved);
    setToast(QStringLiteral("Режим «") + saved.name + QStringLiteral("» сохранён"));
}

void AppStore::moveMode(const QUuid &modeID, qsizetype offset)
{
    const qsizetype from = positionOf(m_state.modes, modeID);
    if (from < 0)
        return;
    qsizetype to = 0;
    if (__builtin_add_overflow(from, offset, &to) || to < 0 || to >= m_state.modes.size())
        return;
    checkpoint();
    m_state.modes.swapItemsAt(from, to);
    publishState();
    persist();
}

void AppStore::moveMode(const QUuid &modeID, const QUuid &beforeModeID)
{
    if (modeID == beforeModeID)
        return;
    const qsizetype from = positionOf(m_state.modes, modeID);
    const qsizetype before = positionOf(m_state.modes, beforeModeID);
    if (from < 0 || before < 0)
        return;
    checkpoint();
    const WorkMode moved = m_state.modes.takeAt(from);
    // Taking the mode out shifts every later one down by a place.
    m_state.modes.insert(from < before ? before - 1 : before, moved);
    publishState();
    persist();
}

void AppStore::deleteMode(const WorkMode &mode)
{
    // A stale row must not report a deletion that did not happen.
    if (!findMode(mode.id))
        return;
    if (mode.id == m_state.activeModeID || m_state.modes.size() < 2) {
        setToast(QStringLiteral("Активный или единственный режим удалить нельзя"));
        return;
    }
    checkpoint();
    m_state.modes.removeIf([&](const WorkMode &held) { return held.id == mode.id; });
    for (AutomationRule &rule : m_state.automations) {
        if (rule.targetModeID == mode.id) {
            rule.targetModeID.reset();
            rule.enabled = false;
        }
    }
    const QString text = QStringLiteral("Режим «") + mode.name + QStringLiteral("» удалён");
    HistoryEvent event;
    event.id = QUuid::createUuid();
    event.kind = HistoryEventKind::modeChanged;
    event.title = text;
    event.detail = QStringLiteral("Действие можно отменить командой Quorvel");
    event.createdAt = m_clock.now();
    m_state.history.prepend(event);
    publishState();
    persist();
    setToast(text);
}

void AppStore::toggleArchive(const WorkMode &mode)
{
    const WorkMode *stored = findMode(mode.id);
    if (!stored)
        return;
    QSet<QUuid> affected = descendantModeIDs(mode.id);
    affected.insert(mode.id);
    if (affected.contains(m_state.activeModeID)) {
        setToast(QStringLiteral("Перед архивацией переключитесь на другой режим"));
        return;
    }
    // The row the screen showed may be older than the library.
    const bool archived = !stored->isArchived;
    checkpoint();
    const QDateTime now = m_clock.now();
    for (WorkMode &held : m_state.modes) {
        if (affected.contains(held.id)) {
            held.isArchived = archived;
            held.updatedAt = now;
        }
    }
    publishState();
    persist();
    setToast(archived ? QStringLiteral("Проект и подрежимы перемещены в архив")
                      : QStringLiteral("Проект полностью восстановлен"));
}

QSet<QUuid> AppStore::descendantModeIDs(const QUuid &rootID) const
{
    QSet<QUuid> found;
    QList<QUuid> pending { rootID };
    // Each identifier is expanded once, so a cycle of parent links ends.
    while (!pending.isEmpty()) {
        const QUuid parent = pending.takeLast();
        for (const WorkMode &mode : m_state.modes) {
            if (mode.parentModeID != parent)
                continue;
            if (!found.contains(mode.id)) {
                found.insert(mode.id);
                pending.append(mode.id);
            }
        }
    }
    return found;
}

} // namespace Quorvel
