#pragma once

#include <QHash>
#include <QLayout>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace Quorvel {

// One widget per key in a layout of its own, in the order of the keys: widgets of keys that stay
// are kept and updated, new keys get a new widget, widgets of keys that left go. A change touches
// only its rows, and hover, focus and open menus of the others survive it.
template<typename Key, typename Widget, typename Layout> class KeyedRows {
public:
    KeyedRows(Layout *layout, std::function<Widget *()> make)
        : m_layout(layout)
        , m_make(std::move(make))
    {
    }

    // update(widget, index) brings the widget of keys[index] up to date, new or kept.
    bool sync(const QList<Key> &keys, const std::function<void(Widget *, qsizetype)> &update)
    {
        QHash<Key, Widget *> kept;
        QList<Widget *> order;
        order.reserve(keys.size());
        for (qsizetype at = 0; at < keys.size(); ++at) {
            Widget *widget = m_widgets.take(keys[at]);
            if (!widget)
                widget = m_make();
            kept.insert(keys[at], widget);
            order.append(widget);
            update(widget, at);
        }
        // The widget that left may be the one whose click led here: it goes once that is over.
        for (Widget *gone : std::as_const(m_widgets)) {
            m_layout->removeWidget(gone);
            gone->hide();
            gone->deleteLater();
        }
        m_widgets = kept;
        if (order != m_order) {
            for (Widget *widget : order)
                m_layout->removeWidget(widget);
            for (qsizetype at = 0; at < order.size(); ++at) {
                m_layout->insertWidget(int(at), order[at]);
                order[at]->show();
            }
            m_order = order;
            return true;
        }
        return false;
    }

    Widget *widget(const Key &key) const { return m_widgets.value(key); }
    const QList<Widget *> &widgets() const { return m_order; }
    qsizetype size() const { return m_order.size(); }

private:
    Layout *m_layout;
    std::function<Widget *()> m_make;
    QHash<Key, Widget *> m_widgets;
    QList<Widget *> m_order;
};

} // namespace Quorvel
