#pragma once

#include <QLayout>
#include <QList>

namespace Quorvel {

// A row of a leading part that takes the room left and trailing parts at their own sizes against
// the trailing edge, all centred on one line while they fit. Where they do not, the leading part
// takes the whole width and the trailing parts follow on lines of their own below it, still against
// the trailing edge, as many to a line as fit. Nothing is cut or squeezed below its minimum.
class WrappingRowLayout : public QLayout {
public:
    // spacing is both the gap between parts and between lines.
    explicit WrappingRowLayout(int spacing, QWidget *parent = nullptr);
    ~WrappingRowLayout() override;

    void setLeadingWidget(QWidget *widget);
    void addTrailingWidget(QWidget *widget);
    // Whether the trailing parts currently share the leading part's line.
    bool isOneLine() const { return m_oneLine; }

    void addItem(QLayoutItem *item) override;
    int count() const override { return int(m_items.size()); }
    QLayoutItem *itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;

private:
    QList<QLayoutItem *> shownTrailing() const;
    // Places the parts in rect when apply is set; the height they take either way.
    int arrange(const QRect &rect, bool apply) const;

    // The leading part first (when set), then the trailing ones.
    QList<QLayoutItem *> m_items;
    QLayoutItem *m_leading = nullptr;
    int m_gap;
    mutable bool m_oneLine = true;
};

} // namespace Quorvel
