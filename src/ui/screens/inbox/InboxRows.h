#pragma once

#include "ui/design/KeyboardFocus.h"
#include "ui/screens/common/DividedRow.h"
#include "ui/screens/common/MenuTextButton.h"

#include "model/Records.h"

#include <QAbstractButton>
#include <QToolButton>

class QMenu;

namespace Quorvel {

class CompactTabRow;
class QuorvelButton;

// The tick of an inbox row: an empty or a ticked square; Space and Return toggle it.
class SelectionBox : public QAbstractButton {
    Q_OBJECT

public:
    explicit SelectionBox(QWidget *parent = nullptr);
    QSize sizeHint() const override { return QSize(24, 24); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool event(QEvent *event) override;

private:
    KeyboardFocus *m_focus = new KeyboardFocus(this);
};

// The row's triage menu button: an ellipsis on a rounded tertiary square. Space and Return open
// the menu; Escape in the open menu closes only the menu.
class TriageButton : public QToolButton {
    Q_OBJECT

public:
    explicit TriageButton(QWidget *parent = nullptr);
    QSize sizeHint() const override { return QSize(34, 34); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool event(QEvent *event) override;

private:
    KeyboardFocus *m_focus = new KeyboardFocus(this);
};

// A tab waiting for review: its tick, the tab, "Сохранить" and the triage menu, whose entries
// are made afresh each time it opens.
class InboxRow : public DividedRow {
    Q_OBJECT

public:
    explicit InboxRow(QWidget *parent = nullptr);

    void setTab(const BrowserTab &tab);
    const BrowserTab &tab() const;
    void setSelected(bool selected);

    SelectionBox *selectionBox() const { return m_box; }
    CompactTabRow *tabRow() const { return m_row; }
    QuorvelButton *saveButton() const { return m_save; }
    TriageButton *menuButton() const { return m_menuButton; }
    QMenu *menu() const { return m_menu; }

Q_SIGNALS:
    void selectionToggled(const QUuid &tabID);
    void saveClicked(const QUuid &tabID);
    // The menu is about to open: the view fills it for this row's tab.
    void menuRequested(Quorvel::InboxRow *row);

private:
    SelectionBox *m_box;
    CompactTabRow *m_row;
    QuorvelButton *m_save;
    TriageButton *m_menuButton;
    QMenu *m_menu;
};

// A postponed tab: the tab, when it comes back and "Вернуть сейчас".
class PostponedRow : public DividedRow {
    Q_OBJECT

public:
    explicit PostponedRow(QWidget *parent = nullptr);

    void setTab(const BrowserTab &tab, const QString &returnTime);
    const BrowserTab &tab() const;
    CompactTabRow *tabRow() const { return m_row; }
    QuorvelButton *resumeButton() const { return m_resume; }

Q_SIGNALS:
    void resumeClicked(const QUuid &tabID);

private:
    CompactTabRow *m_row;
    QuorvelButton *m_resume;
};

} // namespace Quorvel
