#pragma once

#include "model/Records.h"

#include <QToolButton>
#include <QWidget>

class QMenu;

namespace Quorvel {

class AppStore;
class IconButton;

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
};

// One tab of the session table: icon, title and address, role menu, memory estimate, and the
// sleep, open and more actions. It holds a copy of the tab as drawn and hands every action to the
// store with that tab or its id; nothing here is disabled by role, pin or sleep.
class SessionTabRow : public QWidget {
    Q_OBJECT

public:
    static constexpr int roleWidth = 110;
    static constexpr int memoryWidth = 90;
    // Two icon buttons (36), the more button (30) and their two gaps of 6.
    static constexpr int actionWidth = 114;
    static constexpr int spacing = 12;

    SessionTabRow(const BrowserTab &tab, AppStore &store, QWidget *parent = nullptr);

    const BrowserTab &tab() const { return m_tab; }
    RowMenuButton *roleButton() const { return m_roleButton; }
    RowMenuButton *moreButton() const { return m_moreButton; }
    IconButton *sleepButton() const { return m_sleep; }
    QMenu *roleMenu() const;
    QMenu *moreMenu() const;
    // Shown when the tab is pinned.
    QWidget *pinBadge() const { return m_pinBadge; }

private:
    BrowserTab m_tab;
    RowMenuButton *m_roleButton;
    RowMenuButton *m_moreButton;
    IconButton *m_sleep;
    QWidget *m_pinBadge = nullptr;
};

} // namespace Quorvel
