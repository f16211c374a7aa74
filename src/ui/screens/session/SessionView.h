#pragma once

#include "core/StoreParts.h"
#include "model/Enums.h"
#include "model/Records.h"
#include "ui/shell/FeaturePage.h"

#include <QList>
#include <QUuid>

#include <optional>

class QWidget;

namespace Quorvel {

class EmptyState;
class LibraryState;
class ModeSwitcher;
class QuorvelButton;
class SessionTable;
class SessionTabRow;

// The current session: the active mode's tabs as a table, narrowed by role with the chips, and
// the button that takes the browser's front window into the mode. The role filter is the only
// state of its own. The table follows the store row by row and makes rows only for what is in
// view, so a mode of thousands of tabs opens at once.
class SessionView : public FeaturePage {
    Q_OBJECT

public:
    explicit SessionView(const StoreParts &store, QWidget *parent = nullptr);

    std::optional<TabRole> roleFilter() const { return m_roleFilter; }
    // The tabs the table lists and the rows made for them now, both in the table's order.
    QList<QUuid> tabIDs() const;
    QList<SessionTabRow *> rows() const;
    SessionTable *table() const { return m_table; }
    EmptyState *emptyState() const { return m_empty; }
    QuorvelButton *chip(std::optional<TabRole> role) const;
    QuorvelButton *saveWindowButton() const { return m_saveWindow; }

private:
    void setRoleFilter(std::optional<TabRole> role);
    void redraw();

    LibraryState &m_library;
    ModeSwitcher &m_switcher;
    std::optional<TabRole> m_roleFilter;
    QList<std::pair<std::optional<TabRole>, QuorvelButton *>> m_chips;
    QuorvelButton *m_saveWindow;
    SessionTable *m_table;
    EmptyState *m_empty;
    // The order of the tabs as last drawn.
    QList<QUuid> m_drawnOrder;
};

} // namespace Quorvel
