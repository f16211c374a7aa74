#pragma once

#include <QLayout>
#include <QList>

namespace Quorvel {

// Buttons side by side at their own sizes, from the leading edge; those that no longer fit go on
// to the next line, so a narrow window never clips or squeezes them.
class ButtonFlowLayout : public QLayout {
public:
    explicit ButtonFlowLayout(int spacing, QWidget *parent = nullptr);
    ~ButtonFlowLayout() override;

    void addItem(QLayoutItem *item) override;
    int count() const override { return int(m_items.size()); }
    QLayoutItem *itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem *takeAt(int index) override;

    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return place(QRect(0, 0, width, 0), false); }
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;

private:
    // Lays the items out in rect (only measuring unless apply); the height they take.
    int place(const QRect &rect, bool apply) const;

    QList<QLayoutItem *> m_items;
    int m_gap;
};

} // namespace Quorvel
