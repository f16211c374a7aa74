#pragma once

#include "model/Records.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace Quorvel {

class AppStore;
class GlobalKeys;
class ModeShortcutRegistration;

// One entry of the command palette and what it runs. The entry keeps copies of the mode, tab or
// snapshot it was built from, so that running it does not depend on the list being current.
struct PaletteCommand {
    enum class Kind { switchMode, addMode, capture, sleepActiveMode, undo, tab, snapshot, moveTab };

    Kind kind = Kind::undo;
    QString title;
    QString subtitle;
    QString icon;
    std::optional<QString> serviceID;
    QUuid modeID; // switchMode, tab (the mode that holds it), moveTab (the target)
    BrowserTab tab; // tab, moveTab
    QUuid snapshotID; // snapshot
};

namespace PaletteCommands {

// The whole list for the library as it is now: mode switches, the four fixed actions, every
// tab, the first 30 snapshots whose mode still exists, then the moves of the active mode's tabs.
// A mode switch names the mode's key only where it works in this session (see ScreenContext).
QList<PaletteCommand> build(
    const AppStore &store, const GlobalKeys *keys = nullptr, const ModeShortcutRegistration *registration = nullptr);
QList<PaletteCommand> build(const PersistedState &library, const WorkMode &activeMode, const GlobalKeys *keys = nullptr,
    const ModeShortcutRegistration *registration = nullptr);
// The entries whose title, or else subtitle, contains query, ignoring case; an empty query keeps
// all. Nothing is trimmed: a blank is text like any other.
QList<PaletteCommand> filter(const QList<PaletteCommand> &commands, const QString &query);
// Runs the entry's one store operation. A tab entry looks at the active mode now, not when the
// list was built.
void run(AppStore &store, const PaletteCommand &command);

} // namespace PaletteCommands

// The same filter for the palette's field, which runs it on every key: each entry's title and
// subtitle are case-folded once per list, and a query that contains the previous one (the usual
// next key) searches only the previous result, since whatever holds it holds the shorter one too.
class PaletteSearch {
public:
    PaletteSearch() = default;
    explicit PaletteSearch(QList<PaletteCommand> commands);

    const QList<PaletteCommand> &commands() const { return m_commands; }
    // The positions in commands() of the entries the query keeps, in order.
    const QList<qsizetype> &filter(const QString &query);

private:
    QList<PaletteCommand> m_commands;
    QStringList m_foldedTitles;
    QStringList m_foldedSubtitles;
    QList<qsizetype> m_everything;
    QString m_lastQuery;
    QList<qsizetype> m_lastKept;
};

} // namespace Quorvel
