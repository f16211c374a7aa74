#pragma once

#include <QLayout>
#include <QList>

namespace Quorvel {

// The plumbing the flowing layouts share: the items in one list that the layout owns, and one gap
// used both between items and between lines. Subclasses place the items.
class ItemListLayout : public QLayout {
public:
    explicit ItemListLayout(int spacing, QWidget *parent = nullptr);
    ~ItemListLayout() override;

    void addItem(QLayoutItem *item) override;
    int count() const override { return int(m_items.size()); }
    QLayoutItem *itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem *takeAt(int index) override;
    bool hasHeightForWidth() const override { return true; }

protected:
    // Called with an item taken out of the layout, for a subclass that marks items to forget it.
    virtual void forget(QLayoutItem *) { }

    QList<QLayoutItem *> m_items;
    const int m_gap;
};

} // namespace Quorvel
