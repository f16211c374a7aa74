#pragma once

#include "model/Records.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QUuid>
#include <QWidget>

class QAbstractScrollArea;

namespace Quorvel {

class AppStore;
class SessionTabRow;

// The rows of the session table. It holds the tabs as data and makes row widgets only for the rows
// in view and a few beyond, handing a row that leaves the view the tab of one that comes in: a mode
// of five thousand tabs costs a screenful of rows. Rows follow their tabs by id, so a publication
// changes only the rows whose tab changed; the row holding keyboard focus or an open menu stays
// made wherever it is. Tab and Shift+Tab walk on past the rows made, row by row.
class SessionTable : public QWidget {
    Q_OBJECT

public:
    explicit SessionTable(AppStore &store, QWidget *parent = nullptr);

    // Shows these tabs in this order.
    void setTabs(const QList<BrowserTab> &tabs);
    const QList<BrowserTab> &tabs() const { return m_tabs; }

    // The rows made now, in the table's order.
    QList<SessionTabRow *> rows() const;
    // The row showing the tab at index, made if needed and scrolled into view.
    SessionTabRow *revealRow(qsizetype index);
    // The row showing the first occurrence of the tab, if it is made.
    SessionTabRow *rowFor(const QUuid &tabID) const;
    int rowHeight() const { return m_rowHeight; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // Rows beyond the view on either side, so that a short scroll shows rows at once.
    static constexpr int overscan = 6;

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    using Slot = std::pair<QUuid, int>;

    void placeRows();
    void findScrollArea();
    QRect visibleBand() const;
    int pitch() const { return m_rowHeight + 1; }
    bool isHeld(SessionTabRow *row) const;
    SessionTabRow *takeRow();
    SessionTabRow *rowHolding(const QWidget *widget) const;

    AppStore &m_store;
    QList<BrowserTab> m_tabs;
    QList<Slot> m_slots;
    QHash<Slot, qsizetype> m_indexOf;
    QHash<Slot, SessionTabRow *> m_live;
    QList<SessionTabRow *> m_spare;
    int m_rowHeight = 0;
    QPointer<QAbstractScrollArea> m_area;
    // The area's viewport, watched for its size; kept apart from the area, which is already half
    // gone when the viewport hears its last events.
    QPointer<QWidget> m_viewport;
};

} // namespace Quorvel
