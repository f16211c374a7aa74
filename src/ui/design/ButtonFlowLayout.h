#pragma once

#include "ui/design/ItemListLayout.h"

namespace Quorvel {

// Buttons side by side at their own sizes, from the leading edge; those that no longer fit go on
// to the next line, so a narrow window never clips or squeezes them.
class ButtonFlowLayout : public ItemListLayout {
public:
    using ItemListLayout::ItemListLayout;

    Qt::Orientations expandingDirections() const override { return {}; }
    int heightForWidth(int width) const override { return place(QRect(0, 0, width, 0), false); }
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;

private:
    // Lays the items out in rect (only measuring unless apply); the height they take.
    int place(const QRect &rect, bool apply) const;
};

} // namespace Quorvel
