#pragma once

#include "model/Records.h"
#include "ui/design/KeyboardFocus.h"

#include <QToolButton>
#include <QWidget>

class QHBoxLayout;
class QMenu;

namespace Quorvel {

class ElidedLabel;
class IconButton;
class LibraryState;
class ModeSwitcher;
class RolePill;
class TabEdits;
class TabIcon;
class TokenLabel;

// A menu button drawn by its content (a role pill, the "more" symbol): it opens its menu on a
// click, Space or Return, and shows a ring under keyboard focus.
class RowMenuButton : public QToolButton {
    Q_OBJECT

public:
    enum class Face { content, more };

    RowMenuButton(Face face, const QString &accessibleName, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    Face m_face;
    KeyboardFocus *m_focus = new KeyboardFocus(this);
};

// One tab of the session table: icon, title and address, role menu, memory estimate, and the
// sleep, open and more actions. It follows the tab it is given in place, so its controls keep
// keyboard focus across publications, and the table hands it another tab when it scrolls out of
// view. Its menus are made when they open, for the tab shown then; every action goes to the store
// with that tab or its id, and nothing here is disabled by role, pin or sleep.
class SessionTabRow : public QWidget {
    Q_OBJECT

public:
    static constexpr int roleWidth = 110;
    static constexpr int memoryWidth = 90;
    // Two icon buttons (36), the more button (30) and their two gaps of 6.
    static constexpr int actionWidth = 114;
    static constexpr int spacing = 12;
    static constexpr int minimumRowHeight = 64;

    SessionTabRow(LibraryState &library, TabEdits &tabs, ModeSwitcher &switcher, QWidget *parent = nullptr);

    // Changes only what differs from the tab shown.
    void setTab(const BrowserTab &tab);
    const BrowserTab &tab() const { return m_tab; }
    RowMenuButton *roleButton() const { return m_roleButton; }
    RowMenuButton *moreButton() const { return m_moreButton; }
    IconButton *sleepButton() const { return m_sleep; }
    IconButton *openButton() const { return m_open; }
    // Empty until they open.
    QMenu *roleMenu() const;
    QMenu *moreMenu() const;
    bool showsPinBadge() const;
    bool isMenuOpen() const;
    // The controls in reading order.
    QList<QWidget *> controls() const;

private:
    void fillRoleMenu();
    void fillMoreMenu();

    LibraryState &m_library;
    TabEdits &m_tabs;
    ModeSwitcher &m_switcher;
    BrowserTab m_tab;
    bool m_presented = false;
    TabIcon *m_icon;
    ElidedLabel *m_title;
    ElidedLabel *m_url;
    RowMenuButton *m_roleButton;
    QHBoxLayout *m_pillHolder;
    RolePill *m_pill = nullptr;
    TokenLabel *m_memory;
    IconButton *m_sleep;
    IconButton *m_open;
    RowMenuButton *m_moreButton;
};

} // namespace Quorvel
