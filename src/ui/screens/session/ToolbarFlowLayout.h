#pragma once

#include <QLayout>
#include <QList>

namespace Quorvel {

// The session toolbar's layout: items left to right, a new line where the width ends. The item
// marked trailing keeps to the trailing edge of its line, so the chips lead and the window
// button and pill follow at the far end, below them when the page is narrow.
class ToolbarFlowLayout : public QLayout {
public:
    explicit ToolbarFlowLayout(int spacing, QWidget *parent = nullptr);
    ~ToolbarFlowLayout() override;

    void addItem(QLayoutItem *item) override;
    void addTrailingWidget(QWidget *widget);

    int count() const override { return int(m_items.size()); }
    QLayoutItem *itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;

private:
    int arrange(const QRect &rect, bool place) const;

    QList<QLayoutItem *> m_items;
    QLayoutItem *m_trailing = nullptr;
    int m_gap;
};

} // namespace Quorvel
