#pragma once

#include <QHash>
#include <QLayout>
#include <QList>
#include <QMenu>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <utility>

namespace Quorvel {

// The positions of the longest run of ascending values in order (values of -1 are never part of
// it): the rows that can stay where they are while the others move around them.
QList<qsizetype> longestAscendingRun(const QList<qsizetype> &values);

// One widget per key in a layout of its own, in the order of the keys: widgets of keys that stay
// are kept and updated, new keys get a new widget, widgets of keys that left go. A change touches
// only its rows, and hover, focus and open menus of the others survive it. A key may come more
// than once (a foreign library can hold one id twice): each occurrence keeps a widget of its own.
template<typename Key, typename Widget, typename Layout> class KeyedRows {
public:
    KeyedRows(Layout *layout, std::function<Widget *()> make)
        : m_layout(layout)
        , m_make([make = std::move(make)](qsizetype) { return make(); })
    {
    }
    // For widgets that are made for their key: make(index) makes the widget of keys[index].
    KeyedRows(Layout *layout, std::function<Widget *(qsizetype)> make)
        : m_layout(layout)
        , m_make(std::move(make))
    {
    }

    // update(widget, index) brings the widget of keys[index] up to date, new or kept. Returns
    // whether widgets came, went or moved, so that the caller can put the keyboard's order right.
    bool sync(const QList<Key> &keys, const std::function<void(Widget *, qsizetype)> &update)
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

    // The widget of the key's first occurrence.
    Widget *widget(const Key &key) const { return m_widgets.value(Slot { key, 0 }); }
    const QList<Widget *> &widgets() const { return m_order; }
    qsizetype size() const { return m_order.size(); }

private:
    using Slot = std::pair<Key, int>;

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
                m_layout->removeWidget(order[at]);
        }
        // What is left in the layout is in its final order; each widget that moves or comes goes in
        // at its final place, top to bottom.
        for (qsizetype at = 0; at < order.size(); ++at) {
            if (stays[at])
                continue;
            // The layout shows a new widget itself when control is back in the event loop, where it
            // lays the list out once for all that changed: showing it here would lay the whole
            // list out at once, for every row that comes.
            m_layout->insertWidget(int(at), order[at]);
        }
    }

    void retire(Widget *gone)
    {
        m_layout->removeWidget(gone);
        gone->hide();
        // A menu of the row may still be open, a publication having come meanwhile: its action
        // returns into the row, so the row goes once the menu has closed.
        const QList<QMenu *> menus = gone->template findChildren<QMenu *>();
        const auto open
            = std::find_if(menus.cbegin(), menus.cend(), [](const QMenu *menu) { return menu->isVisible(); });
        if (open != menus.cend())
            QObject::connect(*open, &QMenu::aboutToHide, gone, &QObject::deleteLater);
        else
            gone->deleteLater();
    }

    Layout *m_layout;
    std::function<Widget *(qsizetype)> m_make;
    QHash<Slot, Widget *> m_widgets;
    QList<Widget *> m_order;
};

} // namespace Quorvel
