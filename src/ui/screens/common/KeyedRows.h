#pragma once

#include <QHash>
#include <QLayout>
#include <QList>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <type_traits>
#include <utility>

class QAbstractScrollArea;

namespace Quorvel {

// The positions of the longest run of ascending values in order (values of -1 are never part of
// it): the rows that can stay where they are while the others move around them.
QList<qsizetype> longestAscendingRun(const QList<qsizetype> &values);

// Whether a row is in use beyond what it shows: the keyboard is in it, or a menu of it is open.
bool isRowHeld(const QWidget *row);
// A row's controls that Tab can stop at now, in the order it shows them.
QList<QWidget *> rowTabStops(QWidget *row);

// The rows of a list that have widgets: those of the keys first to last.
struct RowRange {
    qsizetype first = 0;
    qsizetype last = -1;
    bool contains(qsizetype index) const { return index >= first && index <= last; }
};

// What of a list of rows of one pitch, stacked from its top, is in view through the scroll area
// it is in, with a few rows beyond on either side so that a short scroll shows rows at once. It
// says when that may have changed: the area scrolled, its viewport or the list changed size, the
// list moved or showed.
class RowWindow : public QObject {
    Q_OBJECT

public:
    static constexpr int overscan = 6;
    // The rows of a list not laid out yet, so that its first paint has them.
    static constexpr qsizetype firstScreen = 17;

    explicit RowWindow(QWidget *list);

    void setPitch(int pitch) { m_pitch = std::max(pitch, 1); }
    int pitch() const { return m_pitch; }
    // The part of the list in view, within the rows' room of this height (the list may still be
    // on its way to it).
    QRect visibleBand(int room);
    // The rows of count in view and the overscan around them.
    RowRange range(qsizetype count, int room);
    // Scrolls the area so that the row at index is in view.
    void reveal(qsizetype index);

Q_SIGNALS:
    void moved();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void findScrollArea();

    QWidget *m_list;
    int m_pitch = 1;
    QPointer<QAbstractScrollArea> m_area;
    // The area's viewport, watched for its size; kept apart from the area, which is already half
    // gone when the viewport hears its last events.
    QPointer<QWidget> m_viewport;
};

// One widget per key, in the order of the keys: widgets of keys that stay are kept and updated,
// new keys get a new widget, widgets of keys that left go. A change touches only its rows, and
// hover, focus and open menus of the others survive it. A key may come more than once (a foreign
// library can hold one id twice): each occurrence keeps a widget of its own.
//
// Host is where the widgets go. A layout holds a widget for every key, in order: for lists that
// stay short. A widget holds them as children placed by the caller, and widgets are made only
// for a range of the keys (see setKeys() and reach()): for lists without a bound, where a
// screenful of rows serves thousands of keys.
template<typename Key, typename Widget, typename Host> class KeyedRows {
    static constexpr bool laidOut = std::is_base_of_v<QLayout, Host>;

public:
    using Update = std::function<void(Widget *, qsizetype)>;
    // Whether the widget of keys[index], out of the range, stays made where it is.
    using Keep = std::function<bool(Widget *, qsizetype)>;

    KeyedRows(Host *host, std::function<Widget *()> make)
        : m_host(host)
        , m_make([make = std::move(make)](qsizetype) { return make(); })
    {
    }
    // For widgets that are made for their key: make(index) makes the widget of keys[index].
    KeyedRows(Host *host, std::function<Widget *(qsizetype)> make)
        : m_host(host)
        , m_make(std::move(make))
    {
    }

    // A widget for every key. update(widget, index) brings the widget of keys[index] up to date,
    // new or kept. Returns whether widgets came, went or moved, so that the caller can put the
    // keyboard's order right.
    bool sync(const QList<Key> &keys, const Update &update) requires laidOut
    {
        QHash<Slot, Widget *> kept;
        kept.reserve(keys.size());
        QHash<Key, int> occurrences;
        QList<Widget *> order;
        order.reserve(keys.size());
        for (qsizetype at = 0; at < keys.size(); ++at) {
            const Slot slot { keys[at], occurrences[keys[at]]++ };
            Widget *widget = m_widgets.take(slot);
            if (!widget)
                widget = m_make(at);
            kept.insert(slot, widget);
            order.append(widget);
            update(widget, at);
        }
        for (Widget *gone : std::as_const(m_widgets))
            retire(gone);
        m_widgets = std::move(kept);
        if (order == m_order)
            return false;
        place(order);
        m_order = std::move(order);
        return true;
    }

    // The keys of a list with widgets for a range of them. Nothing is made or let go until
    // reach(): until then the widgets still show what they showed, and indexOf() says where each
    // one's key is now, or that it left.
    void setKeys(const QList<Key> &keys) requires(!laidOut)
    {
        m_slots.clear();
        m_slots.reserve(keys.size());
        m_indexOf.clear();
        m_indexOf.reserve(keys.size());
        QHash<Key, int> occurrences;
        for (qsizetype at = 0; at < keys.size(); ++at) {
            const Slot slot { keys[at], occurrences[keys[at]]++ };
            m_slots.append(slot);
            m_indexOf.insert(slot, at);
        }
    }

    // Widgets for the keys in range: a widget whose key left the range is handed to a key that
    // came into it, unless keep() says it stays or it is held (isRowHeld()); a held widget whose
    // key left the list hides and goes once its menu has closed. update(widget, index) brings each
    // widget up to date, and places it. Costs the widgets made, whatever the number of keys.
    void reach(RowRange range, const Update &update, const Keep &keep = {}) requires(!laidOut)
    {
        range.first = std::max<qsizetype>(range.first, 0);
        range.last = std::min<qsizetype>(range.last, m_slots.size() - 1);
        for (auto it = m_widgets.begin(); it != m_widgets.end();) {
            const qsizetype index = m_indexOf.value(it.key(), -1);
            if (range.contains(index) || (index >= 0 && (isRowHeld(it.value()) || (keep && keep(it.value(), index))))) {
                ++it;
                continue;
            }
            m_slotOf.remove(it.value());
            setAside(it.value());
            it = m_widgets.erase(it);
        }
        for (qsizetype index = range.first; index <= range.last; ++index) {
            Widget *&widget = m_widgets[m_slots[index]];
            if (!widget) {
                widget = takeWidget(index);
                m_slotOf.insert(widget, m_slots[index]);
            }
        }
        QList<std::pair<qsizetype, Widget *>> made;
        made.reserve(m_widgets.size());
        for (auto it = m_widgets.cbegin(); it != m_widgets.cend(); ++it)
            made.append({ m_indexOf.value(it.key()), it.value() });
        std::sort(made.begin(), made.end());
        m_order.clear();
        for (const auto &[index, widget] : made) {
            m_order.append(widget);
            update(widget, index);
            if (widget->isHidden())
                widget->show();
        }
    }

    // The widget of keys[index], made if it was not: it stays until it is out of the range, and
    // not held, at a reach().
    Widget *make(qsizetype index, const Update &update) requires(!laidOut)
    {
        if (index < 0 || index >= m_slots.size())
            return nullptr;
        Widget *&widget = m_widgets[m_slots[index]];
        if (!widget) {
            widget = takeWidget(index);
            m_slotOf.insert(widget, m_slots[index]);
            const auto at = std::lower_bound(m_order.begin(), m_order.end(), index,
                [this](Widget *each, qsizetype wanted) { return indexOf(each) < wanted; });
            m_order.insert(at, widget);
        }
        update(widget, index);
        if (widget->isHidden())
            widget->show();
        return widget;
    }

    // Where the key of a widget made is now, -1 if it left the list.
    qsizetype indexOf(const Widget *widget) const requires(!laidOut)
    {
        const auto slot = m_slotOf.constFind(const_cast<Widget *>(widget));
        return slot == m_slotOf.cend() ? -1 : m_indexOf.value(*slot, -1);
    }
    Widget *widgetAt(qsizetype index) const requires(!laidOut)
    {
        return index >= 0 && index < m_slots.size() ? m_widgets.value(m_slots[index]) : nullptr;
    }
    qsizetype keyCount() const requires(!laidOut) { return m_slots.size(); }

    // Tab from the last control of a row goes on to the first of the next row, Shift+Tab from a
    // first control to the last of the row before, made if it was not and scrolled into view.
    // Returns whether it moved the keyboard; otherwise Tab goes its usual way.
    bool walk(QWidget *focus, bool next, RowWindow &window, const Update &update) requires(!laidOut)
    {
        Widget *row = nullptr;
        for (Widget *each : std::as_const(m_order)) {
            if (focus && each->isAncestorOf(focus))
                row = each;
        }
        if (!row)
            return false;
        const QList<QWidget *> controls = rowTabStops(row);
        const qsizetype index = indexOf(row);
        const qsizetype target = index + (next ? 1 : -1);
        if (controls.isEmpty() || focus != (next ? controls.back() : controls.front()) || index < 0 || target < 0
            || target >= m_slots.size())
            return false;
        window.reveal(target);
        Widget *reached = make(target, update);
        const QList<QWidget *> targetControls = rowTabStops(reached);
        if (targetControls.isEmpty())
            return false;
        (next ? targetControls.front() : targetControls.back())
            ->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }

    // The widget of the key's first occurrence, if it is made.
    Widget *widget(const Key &key) const { return m_widgets.value(Slot { key, 0 }); }
    // The widgets made, in the order of their keys.
    const QList<Widget *> &widgets() const { return m_order; }
    qsizetype size() const { return m_order.size(); }

private:
    using Slot = std::pair<Key, int>;

    Widget *takeWidget(qsizetype index)
    {
        if (!m_spare.isEmpty())
            return m_spare.takeLast();
        return m_make(index);
    }

    // A widget whose key is out of the range waits hidden for another key, unless a menu of it is
    // open: the menu's action returns into it.
    void setAside(Widget *widget)
    {
        widget->hide();
        if (!goesAfterMenu(widget))
            m_spare.append(widget);
    }

    // Puts the layout in the new order moving as few widgets as it can: one row that comes, goes
    // or moves among a thousand costs one insertion, not a thousand.
    void place(const QList<Widget *> &order)
    {
        QHash<Widget *, qsizetype> before;
        before.reserve(m_order.size());
        for (qsizetype at = 0; at < m_order.size(); ++at)
            before.insert(m_order[at], at);
        QList<qsizetype> oldPositions;
        oldPositions.reserve(order.size());
        for (Widget *widget : order)
            oldPositions.append(before.value(widget, -1));
        QList<bool> stays(order.size(), false);
        for (const qsizetype at : longestAscendingRun(oldPositions))
            stays[at] = true;
        for (qsizetype at = 0; at < order.size(); ++at) {
            if (!stays[at] && oldPositions[at] >= 0)
                m_host->removeWidget(order[at]);
        }
        // What is left in the layout is in its final order; each widget that moves or comes goes in
        // at its final place, top to bottom.
        for (qsizetype at = 0; at < order.size(); ++at) {
            if (stays[at])
                continue;
            // The layout shows a new widget itself when control is back in the event loop, where it
            // lays the list out once for all that changed: showing it here would lay the whole
            // list out at once, for every row that comes.
            m_host->insertWidget(int(at), order[at]);
        }
    }

    void retire(Widget *gone)
    {
        m_host->removeWidget(gone);
        gone->hide();
        if (!goesAfterMenu(gone))
            gone->deleteLater();
    }

    // A menu of the row may still be open, a publication having come meanwhile: its action
    // returns into the row, so the row goes once the menu has closed.
    static bool goesAfterMenu(Widget *row)
    {
        const QList<QMenu *> menus = row->template findChildren<QMenu *>();
        const auto open
            = std::find_if(menus.cbegin(), menus.cend(), [](const QMenu *menu) { return menu->isVisible(); });
        if (open == menus.cend())
            return false;
        QObject::connect(*open, &QMenu::aboutToHide, row, &QObject::deleteLater);
        return true;
    }

    Host *m_host;
    std::function<Widget *(qsizetype)> m_make;
    QHash<Slot, Widget *> m_widgets;
    QList<Widget *> m_order;
    // Of a list with a range: every key's slot and where it is, and widgets waiting for a key.
    QList<Slot> m_slots;
    QHash<Slot, qsizetype> m_indexOf;
    QHash<Widget *, Slot> m_slotOf;
    QList<Widget *> m_spare;
};

// A list of rows of one height whose widgets are made only for the keys in view: KeyedRows over a
// RowWindow, each row placed at its key's place, the list as tall as all its rows. present(widget,
// index) shows the item of keys[index] in a widget, as the keys are set and as rows come into view.
// Tab walks on row by row past the rows made.
template<typename Key, typename Widget> class WindowedRows : public QWidget {
public:
    using Update = typename KeyedRows<Key, Widget, QWidget>::Update;

    WindowedRows(std::function<Widget *()> make, Update present, QWidget *parent = nullptr)
        : QWidget(parent)
        , m_window(new RowWindow(this))
        , m_rows(this,
              [this, make = std::move(make)] {
                  Widget *row = make();
                  row->setParent(this);
                  if (m_rowHeight == 0) {
                      // Every row has the height of the first: one measured gives the pitch.
                      m_rowHeight = std::max(
                          { row->minimumHeight(), row->minimumSizeHint().height(), row->sizeHint().height(), 1 });
                      m_window->setPitch(m_rowHeight);
                  }
                  return row;
              })
        , m_present(std::move(present))
        , m_place([this](Widget *row, qsizetype index) {
            m_present(row, index);
            const QRect place(0, int(index) * m_rowHeight, width(), m_rowHeight);
            if (row->geometry() != place)
                row->setGeometry(place);
        })
    {
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        QObject::connect(m_window, &RowWindow::moved, this, [this] { refresh(); });
    }
    ~WindowedRows() override
    {
        // The window goes first: the rows it would place are on their way out with the list.
        delete m_window;
    }

    void setKeys(const QList<Key> &keys)
    {
        const bool grows = keys.size() != m_rows.keyCount();
        m_rows.setKeys(keys);
        refresh();
        if (grows)
            updateGeometry();
    }
    // Presents every row made again, as after a change of what they show.
    void refresh()
    {
        // Until the first row is made and measured the list has no height, and the window takes
        // the rows of a first screen.
        const int measured = m_rowHeight;
        m_rows.reach(m_window->range(m_rows.keyCount(), roomHeight()), m_place);
        if (m_rowHeight != measured)
            updateGeometry();
    }
    // The row of keys[index], made if needed and scrolled into view.
    Widget *reveal(qsizetype index)
    {
        m_window->reveal(index);
        return m_rows.make(index, m_place);
    }

    Widget *widget(const Key &key) const { return m_rows.widget(key); }
    const QList<Widget *> &widgets() const { return m_rows.widgets(); }
    qsizetype keyCount() const { return m_rows.keyCount(); }
    int rowHeight() const { return m_rowHeight; }

    QSize sizeHint() const override { return QSize(0, roomHeight()); }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    bool focusNextPrevChild(bool next) override
    {
        if (m_rows.walk(window()->focusWidget(), next, *m_window, m_place))
            return true;
        return QWidget::focusNextPrevChild(next);
    }

private:
    int roomHeight() const { return int(m_rows.keyCount()) * m_rowHeight; }

    RowWindow *m_window;
    int m_rowHeight = 0;
    KeyedRows<Key, Widget, QWidget> m_rows;
    Update m_present;
    Update m_place;
};

} // namespace Quorvel
