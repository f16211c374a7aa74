/*
 * Edits the library's list of modes: each edit checks its input against the library, takes an undo
 * point, changes the list and saves. Callers pass rows that may be older than the library, so
 * modes are found again by id, and a row whose mode is gone is ignored. Positions found before the
 * undo point are reused inside changeLibrary, which holds only while nothing else touches the list
 * in between. Only update reaches beyond the library, handing the active mode's policy to the
 * focus edits.
 */
#include "ModeEdits.h"

#include "FocusEdits.h"

#include "core/StoreContext.h"

#include "model/BoundedText.h"
#include "model/URLNormalizationService.h"
#include "platform/Clock.h"

namespace Quorvel {

namespace {

const QString newModeName = QStringLiteral("Новый режим");
// Stripped from a name before it is added again, so a copy of a copy does not collect suffixes.
const QString copySuffix = QStringLiteral(" — копия");
// Given to new and duplicated modes, so that a copy does not claim the shortcut of its original.
const QString noShortcut = QStringLiteral("—");

// Archived modes count too, so a new name cannot clash with one that is restored later.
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
    // Ends because the set is finite. With "X" and "X 2" taken, the result is "X 3".
    for (qint64 n = 2;; ++n) {
        const QString numbered = candidate + u' ' + QString::number(n);
        if (!taken.contains(numbered))
            return numbered;
    }
}

// Gives the index of the mode, or -1 when the library does not hold it.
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
    // The name is trimmed a second time after the cut, which may have left a space at its end. A
    // name of spaces only is empty by now and gets the fallback.
    if (mode.name.isEmpty())
        mode.name = unnamedModeName.toString();
    mode.updatedAt = now;
    // Folding comes before the loop, because the rule for the first tab must apply to the tab that
    // ends up first.
    mode.tabs = URLNormalizationService::deduplicated(edited.tabs);
    for (qsizetype at = 0; at < mode.tabs.size(); ++at) {
        BrowserTab &tab = mode.tabs[at];
        if (tab.role == TabRole::core) {
            tab.isPinned = true;
            continue;
        }
        // Pins are derived from the role alone, so a pin set by hand on another tab is dropped.
        // Temporary, core, session, global become session unpinned, core pinned, session unpinned,
        // global pinned.
        tab.isPinned = tab.role == TabRole::global;
        if (at == 0 && tab.role == TabRole::temporary)
            tab.role = TabRole::session;
    }
    return mode;
}

} // namespace

ModeEdits::ModeEdits(StoreContext &store, Clock &clock, FocusEdits &focus)
    : m_store(store)
    , m_clock(clock)
    , m_focus(focus)
{
}

void ModeEdits::add()
{
    m_store.takeUndoPoint();
    WorkMode mode;
    mode.id = QUuid::createUuid();
    // Names are read before the mode is appended, so the new mode does not compete with itself.
    mode.name = freeName(modeNames(m_store.library()), newModeName);
    mode.symbol = QStringLiteral("circle.grid.2x2");
    mode.shortcut = noShortcut;
    mode.strategy = SwitchingStrategy::sleep;
    mode.sessionGoal = QStringLiteral("Определите цель сессии");
    mode.focusPolicy.disableAutoplay = true;
    mode.memoryPolicy = MemoryPolicy { 30, false, true };
    mode.isArchived = false;
    mode.updatedAt = m_clock.now();
    m_store.changeLibrary([&](PersistedState &library) { library.modes.append(mode); });
    m_store.saveLibrary();
}

void ModeEdits::duplicate(const WorkMode &mode)
{
    // A row of a mode deleted meanwhile must not bring it back as a copy.
    if (positionOf(m_store.library().modes, mode.id) < 0)
        return;
    m_store.takeUndoPoint();
    WorkMode copy = mode;
    copy.id = QUuid::createUuid();
    // Duplicating "A — копия" gives the base "A" and the candidate "A — копия"; that is taken by
    // the source itself, so the copy becomes "A — копия 2".
    const QString base = QString(mode.name).remove(copySuffix);
    copy.name = freeName(modeNames(m_store.library()), base + copySuffix);
    copy.shortcut = noShortcut;
    copy.updatedAt = m_clock.now();
    // Tabs are looked up by id, so the copy's tabs need ids of their own to be told apart from the
    // originals.
    for (BrowserTab &tab : copy.tabs)
        tab.id = QUuid::createUuid();
    m_store.changeLibrary([&](PersistedState &library) { library.modes.append(copy); });
    m_store.saveLibrary();
}

void ModeEdits::update(const WorkMode &edited)
{
    const qsizetype at = positionOf(m_store.library().modes, edited.id);
    if (at < 0)
        return;
    // Prepared once, so that the library, the extension and the message all get the same cleaned
    // version.
    const WorkMode saved = prepared(edited, m_clock.now());
    m_store.takeUndoPoint();
    m_store.changeLibrary([&](PersistedState &library) { library.modes[at] = saved; });
    m_store.saveLibrary();
    // Sent after the save, and only for the active mode. A failed send is swallowed by
    // sendPolicyQuietly, so the message below reports the save and not the send.
    if (saved.id == m_store.library().activeModeID)
        m_focus.sendPolicyQuietly(saved);
    m_store.showToast(QStringLiteral("Режим «") + saved.name + QStringLiteral("» сохранён"));
}

void ModeEdits::move(const QUuid &modeID, qsizetype offset)
{
    const QList<WorkMode> &modes = m_store.library().modes;
    const qsizetype from = positionOf(modes, modeID);
    if (from < 0)
        return;
    qsizetype to = 0;
    // The overflow check comes first, since a huge offset would make the sum undefined. With 4
    // modes and the mode at 1, an offset of 2 swaps it with the one at 3, while an offset of 3
    // gives 4 and is refused.
    if (__builtin_add_overflow(from, offset, &to) || to < 0 || to >= modes.size())
        return;
    m_store.takeUndoPoint();
    m_store.changeLibrary([&](PersistedState &library) { library.modes.swapItemsAt(from, to); });
    m_store.saveLibrary();
}

void ModeEdits::move(const QUuid &modeID, const QUuid &beforeModeID)
{
    if (modeID == beforeModeID)
        return;
    const qsizetype from = positionOf(m_store.library().modes, modeID);
    const qsizetype before = positionOf(m_store.library().modes, beforeModeID);
    if (from < 0 || before < 0)
        return;
    m_store.takeUndoPoint();
    m_store.changeLibrary([&](PersistedState &library) {
        // For A, B, C, D, moving A before D takes A from 0 and inserts at 3 - 1 = 2, giving B, C,
        // A, D. Moving D before B needs no correction and inserts at 1, giving A, D, B, C.
        const WorkMode moved = library.modes.takeAt(from);
        // Taking the mode out shifts every later one down by a place.
        library.modes.insert(from < before ? before - 1 : before, moved);
    });
    m_store.saveLibrary();
}

void ModeEdits::remove(const WorkMode &mode)
{
    const PersistedState &held = m_store.library();
    // A stale row must not report a deletion that did not happen.
    if (positionOf(held.modes, mode.id) < 0)
        return;
    // Keeps two rules: the library has at least one mode left, and activeModeID still names an
    // existing one.
    if (mode.id == held.activeModeID || held.modes.size() < 2) {
        m_store.showToast(QStringLiteral("Активный или единственный режим удалить нельзя"));
        return;
    }
    m_store.takeUndoPoint();
    const QString text = QStringLiteral("Режим «") + mode.name + QStringLiteral("» удалён");
    HistoryEvent event;
    event.id = QUuid::createUuid();
    event.kind = HistoryEventKind::modeChanged;
    event.title = text;
    event.detail = QStringLiteral("Действие можно отменить командой Quorvel");
    event.createdAt = m_clock.now();
    m_store.changeLibrary([&](PersistedState &library) {
        library.modes.removeIf([&](const WorkMode &each) { return each.id == mode.id; });
        // Rules that switched to the deleted mode are kept but lose their target and are turned
        // off, so none points to a missing mode.
        for (AutomationRule &rule : library.automations) {
            if (rule.targetModeID == mode.id) {
                rule.targetModeID.reset();
                rule.enabled = false;
            }
        }
        library.history.prepend(event);
    });
    m_store.saveLibrary();
    m_store.showToast(text);
}

void ModeEdits::toggleArchive(const WorkMode &mode)
{
    const QList<WorkMode> &modes = m_store.library().modes;
    const qsizetype at = positionOf(modes, mode.id);
    if (at < 0)
        return;
    // Collected before the change, so that the check for the active mode covers the whole subtree
    // before anything is written. The check applies to restoring as well as archiving.
    QSet<QUuid> affected = descendantModeIDs(mode.id);
    affected.insert(mode.id);
    if (affected.contains(m_store.library().activeModeID)) {
        m_store.showToast(QStringLiteral("Перед архивацией переключитесь на другой режим"));
        return;
    }
    // The row the screen showed may be older than the library.
    const bool archived = !modes[at].isArchived;
    m_store.takeUndoPoint();
    const QDateTime now = m_clock.now();
    m_store.changeLibrary([&](PersistedState &library) {
        // The whole subtree takes the root's new state instead of each mode flipping its own: an
        // archived child under an unarchived root stays archived when the root is archived, and
        // both come back together.
        for (WorkMode &held : library.modes) {
            if (affected.contains(held.id)) {
                held.isArchived = archived;
                held.updatedAt = now;
            }
        }
    });
    m_store.saveLibrary();
    m_store.showToast(archived ? QStringLiteral("Проект и подрежимы перемещены в архив")
                               : QStringLiteral("Проект полностью восстановлен"));
}

// Walks the parent links downwards with a stack, scanning the modes once for each pending id. For
// A with child B and grandchild C it returns B and C. The root is left out unless a cycle leads
// back to it, so toggleArchive adds it itself.
QSet<QUuid> ModeEdits::descendantModeIDs(const QUuid &rootID) const
{
    QSet<QUuid> found;
    QList<QUuid> pending { rootID };
    // Each identifier is expanded once, so a cycle of parent links ends.
    while (!pending.isEmpty()) {
        const QUuid parent = pending.takeLast();
        for (const WorkMode &mode : m_store.library().modes) {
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
