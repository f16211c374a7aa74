#pragma once

#include <QLayout>
#include <QList>
#include <QWidget>

namespace Quorvel {

// A grid that fills its width with as many columns as fit at the minimum cell width, sharing the
// width between them up to the maximum cell width; cells are placed leading, row after row, and a
// row is as tall as its tallest cell (height for width); cells that can grow fill their row, the
// others keep to its top. Hidden widgets take no cell, and no cell is narrower than what its widget
// needs: the minimum cell width grows to the widest minimum among them.
class AdaptiveGridLayout : public QLayout {
    Q_OBJECT

public:
    static constexpr int unbounded = QWIDGETSIZE_MAX;

    // spacing is both the gap between columns and between rows.
    AdaptiveGridLayout(int minimumCellWidth, int maximumCellWidth, int spacing, QWidget *parent = nullptr);
    ~AdaptiveGridLayout() override;

    int minimumCellWidth() const { return m_minimumCellWidth; }
    int maximumCellWidth() const { return m_maximumCellWidth; }
    void setCellWidths(int minimum, int maximum);
    // Never more columns than this, however wide the grid; unbounded by default.
    int maximumColumns() const { return m_maximumColumns; }
    void setMaximumColumns(int columns);
    // Balanced: only as many columns as divide the cells evenly (four figures stand 4, 2×2 or 4×1,
    // never 3 and 1).
    bool isBalanced() const { return m_balanced; }
    void setBalanced(bool balanced);
    void setSpacing(int spacing) override;
    int spacing() const override { return m_spacing; }

    void insertWidget(int index, QWidget *widget);

    // For a width of the cells' area (margins excluded): the column count and the cell width.
    int columnCount(int width) const;
    int cellWidth(int width) const;

    void addItem(QLayoutItem *item) override;
    int count() const override { return int(m_items.size()); }
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect &rect) override;
    void invalidate() override;

private:
    // Places the cells in rect when apply is set; the height they take either way.
    int arrange(const QRect &rect, bool apply) const;
    QList<QLayoutItem *> visibleItems() const;
    // The configured minimum, or the widest minimum of the visible cells when that is more.
    int leastCellWidth() const;

    QList<QLayoutItem *> m_items;
    int m_minimumCellWidth;
    int m_maximumCellWidth;
    int m_spacing;
    int m_maximumColumns = unbounded;
    bool m_balanced = false;
    mutable int m_cachedWidth = -1;
    mutable int m_cachedHeight = 0;
};

} // namespace Quorvel
