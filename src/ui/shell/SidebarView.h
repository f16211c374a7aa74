#pragma once

#include "ui/design/KeyboardFocus.h"
#include "ui/shell/Destinations.h"

#include <QAbstractButton>
#include <QList>
#include <QWidget>

namespace Quorvel {

class LibraryState;
class ScreenNotices;
class ButtonFeedback;

// One destination row: symbol, title and, on the inbox row only, the inbox count. The selected row
// takes the tertiary fill; the row the keyboard is on gets a ring, so the two never look alike.
class SidebarItem : public QAbstractButton {
    Q_OBJECT

public:
    SidebarItem(AppDestination item, QWidget *parent = nullptr);

    AppDestination item() const { return m_item; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    void setInboxCount(qsizetype count);
    qsizetype inboxCount() const { return m_inboxCount; }
    bool isHovered() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    AppDestination m_item;
    KeyboardFocus *m_focus = new KeyboardFocus(this);
    // The hover fill eases in and out over 0.12 s; a press shrinks and dims the row.
    ButtonFeedback *m_feedback;
    bool m_selected = false;
    qsizetype m_inboxCount = 0;
};

// The card about the active mode at the foot of the sidebar.
class ActiveModeCard : public QWidget {
    Q_OBJECT

public:
    explicit ActiveModeCard(QWidget *parent = nullptr);

    void show(const QString &symbol, const QString &name, const QString &tabsText);
    QString name() const { return m_name; }
    QString tabsText() const { return m_tabsText; }
    QString symbol() const { return m_symbol; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_symbol;
    QString m_name;
    QString m_tabsText;
};

// The left column of the main window: the wordmark with the palette button, the nine
// destinations, the active mode and the settings button.
class SidebarView : public QWidget {
    Q_OBJECT

public:
    SidebarView(LibraryState &library, ScreenNotices &notices, QWidget *parent = nullptr);

    void setSelection(AppDestination destination);
    const QList<SidebarItem *> &items() const { return m_items; }
    ActiveModeCard *card() const { return m_card; }
    QAbstractButton *paletteButton() const { return m_paletteButton; }
    QAbstractButton *settingsButton() const { return m_settingsButton; }

Q_SIGNALS:
    void destinationChosen(Quorvel::AppDestination destination);
    void settingsRequested();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();

    LibraryState &m_library;
    ScreenNotices &m_notices;
    QList<SidebarItem *> m_items;
    ActiveModeCard *m_card;
    QAbstractButton *m_paletteButton;
    QAbstractButton *m_settingsButton;
};

} // namespace Quorvel
