/*
 * Keeps the list of items for layouts that place them, and asks for a new layout whenever the list
 * changes.
 */
#include "ui/design/ItemListLayout.h"

namespace Quorvel {

ItemListLayout::ItemListLayout(int spacing, QWidget *parent)
    : QLayout(parent)
    , m_gap(spacing)
{
    setContentsMargins(0, 0, 0, 0);
}

ItemListLayout::~ItemListLayout()
{
    qDeleteAll(m_items);
}

void ItemListLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
    invalidate();
}

QLayoutItem *ItemListLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    QLayoutItem *item = m_items.takeAt(index);
    // The item has left the list, so the destructor will not delete it; it now belongs to the
    // caller.
    forget(item);
    invalidate();
    return item;
}

} // namespace Quorvel
