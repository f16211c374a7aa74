#pragma once

#include "ui/design/ItemListLayout.h"

#include <QList>

namespace Quorvel {

// A row of a leading part that takes the room left and trailing parts at their own sizes against
// the trailing edge, all centred on one line while they fit. Where they do not, the leading part
// takes the whole width and the trailing parts follow on lines of their own below it, still against
// the trailing edge, as many to a line as fit. Nothing is cut or squeezed below its minimum.
class WrappingRowLayout : public ItemListLayout {
public:
    // spacing is both the gap between parts and between lines.
    using ItemListLayout::ItemListLayout;

    void setLeadingWidget(QWidget *widget);
    void addTrailingWidget(QWidget *widget);
    // Whether the trailing parts currently share the leading part's line.
    bool isOneLine() const { return m_oneLine; }

    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;

private:
    void forget(QLayoutItem *item) override;
    QList<QLayoutItem *> shownTrailing() const;
    // Places the parts in rect when apply is set; the height they take either way.
    int arrange(const QRect &rect, bool apply) const;

    // The leading part, when set, is the first item; the trailing ones follow.
    QLayoutItem *m_leading = nullptr;
    mutable bool m_oneLine = true;
};

} // namespace Quorvel
