#pragma once

#include "core/StoreParts.h"
#include "model/Records.h"
#include "ui/design/Motion.h"
#include "ui/screens/common/KeyedRows.h"

#include <QHash>
#include <QList>
#include <QPixmap>
#include <QUuid>
#include <QWidget>

class QPainter;

namespace Quorvel {

class AnimatedValue;
class SessionTabRow;

// The rows of the session table. It holds the tabs as data and makes row widgets only for the rows
// in view and a few beyond, handing a row that leaves the view the tab of one that comes in: a mode
// of five thousand tabs costs a screenful of rows. Rows follow their tabs by id, so a publication
// changes only the rows whose tab changed; the row holding keyboard focus or an open menu stays
// made wherever it is. Tab and Shift+Tab walk on past the rows made, row by row.
//
// When the order of the tabs changes, the rows in view move: a row whose tab left fades out where
// it was (a picture: nothing of it can be clicked any more), the rows that stay travel to their
// new places and rows that come in fade in, all on one spring. The moving rows are the real ones,
// placed anew on each frame, so a click, the keyboard focus and an open menu stay with the tab a
// row shows. A change that comes while rows move takes them on from where they are.
class SessionTable : public QWidget {
    Q_OBJECT

public:
    // How the rows move on a change of the order: a critically damped spring of response 0.28 s;
    // under reduced motion nothing travels and the change only fades, over 0.2 s.
    static constexpr Timing rowsMotion { 0.28, 1.0 };
    static constexpr Timing reducedFade = Timing::easeInOut(0.2);

    explicit SessionTable(const StoreParts &store, QWidget *parent = nullptr);
    ~SessionTable() override;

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
    // Whether rows are moving or fading after a change.
    bool isMoving() const { return m_moving; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // Rows beyond the view on either side, so that a short scroll shows rows at once.
    static constexpr int overscan = RowWindow::overscan;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    // A row on its way: it stands offset away from its place as the change starts and comes in
    // from opacityFrom.
    struct Track {
        qreal offset = 0;
        qreal opacityFrom = 1;
    };
    // The picture of a row whose tab left, fading out where the row stood.
    struct Ghost {
        QPixmap picture;
        QPoint place;
        qreal opacityFrom = 1;
        bool divider = false;
    };

    // Sets the rows off towards the order just set; lastBefore showed the last tab before.
    void moveRows(const SessionTabRow *lastBefore);
    void showFrame();
    void endMotion();
    QRect placeOf(const SessionTabRow *row, qsizetype index) const;
    qreal opacityOf(const SessionTabRow *row) const;
    qreal ghostOpacity(const Ghost &ghost) const { return ghost.opacityFrom * (1 - m_progress); }
    int finalHeight() const;
    void paintDivider(QPainter &painter, int y) const;
    void paintMovement(QPainter &painter, const QRect &area) const;
    void placeRows();
    // Brings the row of the tab at index up to date, where it stands and how it shows now.
    void presentRow(SessionTabRow *row, qsizetype index);
    QRect visibleBand();
    int pitch() const { return m_rowHeight + 1; }

    StoreParts m_store;
    QList<BrowserTab> m_tabs;
    int m_rowHeight = 0;
    RowWindow *m_window;
    KeyedRows<QUuid, SessionTabRow, QWidget> m_rows;

    // The movement after a change: how far it is (0 to 1), the rows on their way, the pictures of
    // rows that left, and the height the table had as it started.
    AnimatedValue *m_motion;
    bool m_moving = false;
    qreal m_progress = 1;
    QHash<const SessionTabRow *, Track> m_tracks;
    QList<Ghost> m_ghosts;
    qreal m_heightFrom = 0;
};

} // namespace Quorvel
