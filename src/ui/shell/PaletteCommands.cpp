/*
 * Turns the library into the flat list of entries the command palette offers, narrows that list to
 * a typed query, and carries out the chosen entry on the store. build() copies what an entry needs
 * into a PaletteCommand, and run() later reads back just the fields that belong to the entry's
 * kind. PaletteSearch finds matches as positions in its own list and keeps the last query and
 * result between calls. A new kind of entry needs both a place in build() and a case in run().
 */
#include "ui/shell/PaletteCommands.h"

#include "core/AppStore.h"
#include "core/edits/ModeEdits.h"
#include "core/edits/TabEdits.h"
#include "core/switching/ModeSwitcher.h"
#include "model/BoundedText.h"
#include "model/RussianText.h"
#include "ui/SessionLimits.h"
#include "ui/design/assets/BrandIconCatalog.h"

namespace Quorvel::PaletteCommands {

namespace {

constexpr qsizetype snapshotLimit = 30;

// The pointer leads into library.modes and holds only while that list stays unchanged. Archived
// modes are found too; null means that no mode has this id.
const WorkMode *modeWithID(const PersistedState &library, const QUuid &id)
{
    for (const WorkMode &mode : library.modes) {
        if (mode.id == id)
            return &mode;
    }
    return nullptr;
}

// For entries that concern no mode, tab or snapshot: serviceID, modeID, tab and snapshotID keep
// their defaults, and run() reads none of them for these kinds. The strings must end in a null, as
// literals do, since fromUtf16 is given no length.
PaletteCommand fixed(PaletteCommand::Kind kind, const char16_t *title, const char16_t *subtitle, const char16_t *icon)
{
    PaletteCommand command;
    command.kind = kind;
    command.title = QString::fromUtf16(title);
    command.subtitle = QString::fromUtf16(subtitle);
    command.icon = QString::fromUtf16(icon);
    return command;
}

} // namespace

QList<PaletteCommand> build(const AppStore &store, const GlobalKeys *keys, const ModeShortcutRegistration *registration)
{
    return build(store.state(), store.activeMode(), keys, registration);
}

QList<PaletteCommand> build(const PersistedState &library, const WorkMode &active, const GlobalKeys *keys,
    const ModeShortcutRegistration *registration)
{
    QList<PaletteCommand> commands;

    for (const WorkMode &mode : library.modes) {
        if (mode.isArchived)
            continue;
        PaletteCommand command;
        command.kind = PaletteCommand::Kind::switchMode;
        command.title = QStringLiteral("Переключиться на «") + boundedText(mode.name) + QStringLiteral("»");
        command.subtitle = RussianText::tabs(mode.tabs.size());
        // An empty shortcut leaves the tab count alone, without a trailing separator. As part of
        // the subtitle, a shown key can also be searched for.
        const QString shortcut = SessionLimits::workingShortcut(mode, keys, registration);
        if (!shortcut.isEmpty())
            command.subtitle += QStringLiteral(" · ") + shortcut;
        command.icon = mode.symbol;
        command.modeID = mode.id;
        commands.append(command);
    }

    using Kind = PaletteCommand::Kind;
    commands.append(fixed(Kind::addMode, u"Создать режим", u"Начать новый контекст браузера", u"plus"));
    commands.append(fixed(Kind::capture, u"Сохранить текущую сессию", u"Сохранить живые вкладки активного браузера",
        u"square.and.arrow.down"));
    commands.append(fixed(
        Kind::sleepActiveMode, u"Усыпить текущий режим", u"Сохранить состояние и освободить память", u"moon.zzz"));
    commands.append(fixed(Kind::undo, u"Отменить последнее действие", u"Вернуть предыдущее локальное состояние",
        u"arrow.uturn.backward"));

    for (const WorkMode &mode : library.modes) {
        for (const BrowserTab &tab : mode.tabs) {
            PaletteCommand command;
            command.kind = Kind::tab;
            command.title = boundedText(tab.title);
            command.subtitle = boundedText(mode.name) + QStringLiteral(" · ") + boundedText(tab.domain);
            command.icon = QStringLiteral("magnifyingglass");
            command.serviceID = BrandIconCatalog::serviceID(tab);
            command.modeID = mode.id;
            command.tab = tab;
            commands.append(command);
        }
    }

    // The cap comes first: a skipped snapshot among the first 30 is not replaced by a later one.
    for (const Snapshot &snapshot : library.snapshots.first(qMin(snapshotLimit, library.snapshots.size()))) {
        const WorkMode *mode = modeWithID(library, snapshot.modeID);
        if (!mode)
            continue;
        PaletteCommand command;
        command.kind = Kind::snapshot;
        command.title = QStringLiteral("Восстановить снимок «") + boundedText(mode->name) + QStringLiteral("»");
        command.subtitle = RussianText::tabs(snapshot.tabs.size()) + QStringLiteral(" · ")
            + RussianText::dateAndTime(snapshot.createdAt);
        command.icon = QStringLiteral("clock.arrow.circlepath");
        command.snapshotID = snapshot.id;
        commands.append(command);
    }

    // One entry for each pair of tab and target: 3 tabs and 4 other modes that are not archived
    // give 12 entries, and a sole mode gives none.
    for (const BrowserTab &tab : active.tabs) {
        for (const WorkMode &target : library.modes) {
            if (target.isArchived || target.id == active.id)
                continue;
            PaletteCommand command;
            command.kind = Kind::moveTab;
            command.title = QStringLiteral("Переместить «") + boundedText(tab.title) + QStringLiteral("»");
            command.subtitle = QStringLiteral("В режим «") + boundedText(target.name) + QStringLiteral("»");
            command.icon = QStringLiteral("arrow.right.square");
            command.serviceID = BrandIconCatalog::serviceID(tab);
            command.modeID = target.id;
            command.tab = tab;
            commands.append(command);
        }
    }
    return commands;
}

QList<PaletteCommand> filter(const QList<PaletteCommand> &commands, const QString &query)
{
    if (query.isEmpty())
        return commands;
    QList<PaletteCommand> kept;
    for (const PaletteCommand &command : commands) {
        if (command.title.contains(query, Qt::CaseInsensitive) || command.subtitle.contains(query, Qt::CaseInsensitive))
            kept.append(command);
    }
    return kept;
}

} // namespace Quorvel::PaletteCommands

namespace Quorvel {

// The folded lists run parallel to m_commands, so one position serves all of them. The empty
// m_lastQuery goes with the full m_lastKept, which lets the first search narrow from everything
// without a special case.
PaletteSearch::PaletteSearch(QList<PaletteCommand> commands)
    : m_commands(std::move(commands))
{
    m_foldedTitles.reserve(m_commands.size());
    m_foldedSubtitles.reserve(m_commands.size());
    m_everything.reserve(m_commands.size());
    for (qsizetype at = 0; at < m_commands.size(); ++at) {
        m_foldedTitles.append(m_commands[at].title.toCaseFolded());
        m_foldedSubtitles.append(m_commands[at].subtitle.toCaseFolded());
        m_everything.append(at);
    }
    m_lastKept = m_everything;
}

// The returned reference is to m_lastKept, so a call with another query changes what it shows; a
// caller that needs the result longer must copy it.
const QList<qsizetype> &PaletteSearch::filter(const QString &query)
{
    const QString folded = query.toCaseFolded();
    if (folded == m_lastQuery)
        return m_lastKept;
    if (folded.isEmpty()) {
        m_lastQuery.clear();
        m_lastKept = m_everything;
        return m_lastKept;
    }
    // After "ma", both "mail" and "gmail" search only what "ma" kept, since it may stand anywhere
    // in the new query. Going back from "mail" to "ma" starts from all entries again, as some that
    // lack "mail" may hold "ma".
    const QList<qsizetype> &searched = folded.contains(m_lastQuery) ? m_lastKept : m_everything;
    // searched may be m_lastKept itself, so the result is gathered apart and moved in only after
    // the loop.
    QList<qsizetype> kept;
    for (const qsizetype at : searched) {
        if (m_foldedTitles[at].contains(folded) || m_foldedSubtitles[at].contains(folded))
            kept.append(at);
    }
    m_lastQuery = folded;
    m_lastKept = std::move(kept);
    return m_lastKept;
}

} // namespace Quorvel

namespace Quorvel::PaletteCommands {

void run(AppStore &store, const PaletteCommand &command)
{
    using Kind = PaletteCommand::Kind;
    // There is no default case, so a compiler that warns about unhandled enumerators points here
    // when a kind is added.
    switch (command.kind) {
    case Kind::switchMode:
        store.switcher().switchTo(command.modeID);
        break;
    case Kind::addMode:
        store.modeEdits().add();
        break;
    case Kind::capture:
        store.switcher().captureCurrentBrowserWindow();
        break;
    case Kind::sleepActiveMode:
        store.tabEdits().sleepActiveMode();
        break;
    case Kind::undo:
        store.undo();
        break;
    case Kind::tab:
        // Only a tab of the active mode is activated directly; for another mode the entry switches
        // to that mode, and the tab itself is not passed on.
        if (command.modeID == store.activeMode().id)
            store.switcher().activateLiveTab(command.tab);
        else
            store.switcher().switchTo(command.modeID);
        break;
    case Kind::snapshot:
        store.switcher().restoreSnapshot(command.snapshotID, std::nullopt);
        break;
    case Kind::moveTab:
        store.tabEdits().moveActiveTab(command.tab, command.modeID);
        break;
    }
}

} // namespace Quorvel::PaletteCommands
