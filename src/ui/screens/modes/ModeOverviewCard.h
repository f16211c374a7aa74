#pragma once

#include "model/Records.h"
#include "ui/design/SurfaceCard.h"

#include <QHash>

class QAction;
class QMenu;
class QVBoxLayout;

namespace Quorvel {

class CompactTabRow;
class EmptyState;
class GlobalKeys;
class IconButton;
class LibraryExchange;
class LibraryState;
class ModeEdits;
class ModeShortcutRegistration;
class ModeSwitcher;
class ModeSymbolView;
class QuorvelButton;
class TokenLabel;

// The library's overview of the selected mode: its tile, name, goal and shortcut, its actions (the
// ⋯ menu among them), and its first four tabs. Every action is one store call; editing and
// deleting are handed to the view, which owns the sheet and the confirmation. The shortcut shown
// is the one that works in this session (none where the keys are not there).
class ModeOverviewCard : public SurfaceCard {
    Q_OBJECT

public:
    ModeOverviewCard(LibraryState &library, ModeEdits &modes, LibraryExchange &exchange, ModeSwitcher &switcher,
        const GlobalKeys *keys = nullptr, const ModeShortcutRegistration *registration = nullptr,
        QWidget *parent = nullptr);

    void display(const WorkMode &mode);
    const WorkMode &mode() const { return m_mode; }

    QuorvelButton *activateButton() const { return m_activate; }
    QuorvelButton *duplicateButton() const { return m_duplicate; }
    QuorvelButton *editButton() const { return m_edit; }
    IconButton *menuButton() const { return m_menuButton; }
    QMenu *menu() const { return m_menu; }
    QAction *moveUpAction() const { return m_moveUp; }
    QAction *moveDownAction() const { return m_moveDown; }
    QAction *archiveAction() const { return m_archive; }
    QAction *exportAction() const { return m_export; }
    QAction *deleteAction() const { return m_delete; }
    QList<CompactTabRow *> tabRows() const { return m_tabRows; }
    EmptyState *emptyState() const { return m_empty; }
    TokenLabel *nameLabel() const { return m_name; }
    TokenLabel *shortcutBadge() const { return m_shortcut; }

Q_SIGNALS:
    void editRequested();
    void deleteRequested(const WorkMode &mode);

private:
    void showShortcut();

    LibraryState &m_library;
    ModeEdits &m_modes;
    LibraryExchange &m_exchange;
    ModeSwitcher &m_switcher;
    const GlobalKeys *m_keys;
    const ModeShortcutRegistration *m_registration;
    WorkMode m_mode;
    ModeSymbolView *m_tile;
    TokenLabel *m_name;
    TokenLabel *m_goal;
    TokenLabel *m_shortcut;
    QuorvelButton *m_activate;
    QuorvelButton *m_duplicate;
    QuorvelButton *m_edit;
    IconButton *m_menuButton;
    QMenu *m_menu;
    QAction *m_moveUp;
    QAction *m_moveDown;
    QAction *m_archive;
    QAction *m_export;
    QAction *m_delete;
    QVBoxLayout *m_tabs;
    QList<CompactTabRow *> m_tabRows;
    EmptyState *m_empty;
};

} // namespace Quorvel
