#pragma once

#include "ui/design/ItemListLayout.h"

namespace Quorvel {

// The session toolbar's layout: items left to right, a new line where the width ends. The item
// marked trailing keeps to the trailing edge of its line, so the chips lead and the window
// button and pill follow at the far end, below them when the page is narrow.
class ToolbarFlowLayout : public ItemListLayout {
public:
    using ItemListLayout::ItemListLayout;

    void addTrailingWidget(QWidget *widget);

    Qt::Orientations expandingDirections() const override { return {}; }
    int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;

private:
    void forget(QLayoutItem *item) override;
    int arrange(const QRect &rect, bool place) const;

    QLayoutItem *m_trailing = nullptr;
};

} // namespace Quorvel
