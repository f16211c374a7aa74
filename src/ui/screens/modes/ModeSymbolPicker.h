#pragma once

#include <QListView>

class QStandardItemModel;

namespace Quorvel {

// The mode's symbol chosen from the drawings the application has: one cell per glyph the symbol
// table draws, under the first name that draws it. What is stored stays a symbol name; a stored name
// the table lacks (typed elsewhere, or imported) keeps a cell of its own, first, so it survives until
// another is picked. One Tab stop: the arrows move within it, Return, Space or a click picks.
class ModeSymbolPicker : public QListView {
    Q_OBJECT

public:
    explicit ModeSymbolPicker(const QString &current, QWidget *parent = nullptr);

    // The name the picked cell stands for.
    QString picked() const;
    // The names of the cells, in order.
    QStringList names() const;
    int pickedRow() const { return m_picked; }

    // Rows shown at once; the rest scroll.
    static constexpr int visibleRows = 4;
    static constexpr int cellEdge = 40;

Q_SIGNALS:
    void symbolPicked(const QString &name);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void updateGeometries() override;
    bool event(QEvent *event) override;

private:
    void pick(const QModelIndex &index);

    QStandardItemModel *m_cells;
    int m_picked = 0;
};

} // namespace Quorvel
