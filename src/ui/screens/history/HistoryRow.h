#pragma once

#include "model/Records.h"

#include <QWidget>

class QHBoxLayout;
class QMenu;
class QVBoxLayout;

namespace Quorvel {

class MenuTextButton;
class QuorvelButton;
class SymbolTile;
class TokenLabel;

// One event of the journal: its kind's tile, title and detail, how long ago it happened and the
// way back the event offers. Updated in place; its controls are made the first time they are
// needed and then only shown or hidden, so an open menu never loses its button.
class HistoryRow : public QWidget {
    Q_OBJECT

public:
    enum class Control { none, bringBack, restore };

    explicit HistoryRow(QWidget *parent = nullptr);

    // Changes only what differs from what the row shows.
    void present(const HistoryEvent &event, Control control, bool divider, const QString &time);
    void setTime(const QString &time);

    const HistoryEvent &event() const { return m_event; }
    Control control() const { return m_control; }
    bool hasDivider() const { return m_divider; }
    QString titleText() const;
    QString detailText() const;
    QString timeText() const;
    SymbolTile *tile() const { return m_tile; }
    TokenLabel *titleLabel() const;
    QuorvelButton *bringBackButton() const { return m_bringBack; }
    MenuTextButton *restoreButton() const { return m_restore; }
    QMenu *restoreMenu() const { return m_menu; }
    bool isMenuOpen() const;
    // The focusable control shown, if any.
    QWidget *focusTarget() const;
    // Every control made so far, shown or not, in reading order.
    QList<QWidget *> controls() const;

Q_SIGNALS:
    void bringBackRequested(const QUuid &closedTabID);
    void fullRestoreRequested(const QUuid &snapshotID);
    void partialRestoreRequested(const QUuid &snapshotID);

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    class WrappedLabel;

    void applyControl(Control control);
    void ensureBringBack();
    void ensureRestore();
    void applyDensity();
    int textInset() const;

    HistoryEvent m_event;
    Control m_control = Control::none;
    bool m_divider = false;
    bool m_presented = false;
    QHBoxLayout *m_layout;
    QVBoxLayout *m_trailing;
    SymbolTile *m_tile;
    WrappedLabel *m_title;
    WrappedLabel *m_detail;
    TokenLabel *m_time;
    QuorvelButton *m_bringBack = nullptr;
    MenuTextButton *m_restore = nullptr;
    QMenu *m_menu = nullptr;
    // What the menu's items act on: fixed while the menu is open, so a publication meanwhile does
    // not change what the user chose.
    QUuid m_menuSnapshotID;
};

} // namespace Quorvel
