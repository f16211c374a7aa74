/*
 * Shows the symbol table as a grid of glyph cells and keeps one of them picked. The constructor
 * fills the model and finds the row for the current name; after that m_picked changes only in
 * pick(), which clicks and the picking keys both reach. The view's own selection is off: the
 * delegate draws the picked fill from pickedRow() and the keyboard ring from the current index, so
 * the arrows can move without picking anything.
 */
#include "ui/screens/modes/ModeSymbolPicker.h"

#include "ui/design/ContinuousShape.h"
#include "ui/design/Theme.h"
#include "ui/design/assets/SymbolCatalog.h"
#include "ui/design/assets/SymbolImages.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSet>
#include <QStandardItemModel>
#include <QStyledItemDelegate>

#include <algorithm>

namespace Quorvel {

namespace {

// The name has a role of its own and the display role stays unset, as the delegate draws a glyph
// and no text.
constexpr int nameRole = Qt::UserRole + 1;
constexpr qreal glyphPointSize = 15;

// The names to offer: one per drawing (several names draw the same glyph, "bell" and "bell.badge"
// need not both be there), the first in the table's order.
QStringList offeredNames()
{
    const SymbolCatalog &catalog = SymbolCatalog::shared();
    QStringList names;
    QSet<QString> drawings;
    for (const QString &name : catalog.names()) {
        // The resource path stands for the drawing: two names with the same path count as one
        // glyph.
        const QString drawing = catalog.resourcePath(name, QFont::Normal);
        if (drawings.contains(drawing))
            continue;
        drawings.insert(drawing);
        names.append(name);
    }
    return names;
}

class SymbolCellDelegate : public QStyledItemDelegate {
public:
    explicit SymbolCellDelegate(ModeSymbolPicker *picker)
        : QStyledItemDelegate(picker)
        , m_picker(picker)
    {
    }

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        return QSize(ModeSymbolPicker::cellEdge, ModeSymbolPicker::cellEdge);
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QuorvelPalette &tokens = Theme::paletteFor(m_picker);
        // The view hands the same painter to one cell after another, so pen, brush and hints must
        // be put back.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        // Insetting by 2 turns the 40-pixel cell into a 36-pixel shape and leaves 4 pixels between
        // neighbours.
        const QRectF cell = QRectF(option.rect).adjusted(2, 2, -2, -2);
        const QPainterPath shape = ContinuousShape::roundedRect(cell, 8);
        const bool picked = index.row() == m_picker->pickedRow();
        // Picked is tested before hover, so the picked cell keeps its fill under the pointer and
        // the inverse ink stays readable.
        if (picked)
            painter->fillPath(shape, tokens.backgroundInverse);
        else if (option.state & QStyle::State_MouseOver)
            painter->fillPath(shape, tokens.backgroundTertiary);
        SymbolImages::paint(*painter, cell, index.data(nameRole).toString(), glyphPointSize, QFont::Normal,
            picked ? tokens.textInverse : tokens.textPrimary);
        // Where the arrows stand, while the keyboard is in the grid.
        if (m_picker->hasFocus() && index == m_picker->currentIndex()) {
            // The ring's path is 2 pixels inside the fill and the pen is 2 wide, so the line
            // covers 1 to 3 pixels from the fill's edge and never spills out of it.
            painter->setPen(QPen(picked ? tokens.textInverse : tokens.textSecondary, 2));
            painter->setBrush(Qt::NoBrush);
            painter->drawPath(ContinuousShape::roundedRect(cell.adjusted(2, 2, -2, -2), 6));
        }
        painter->restore();
    }

private:
    ModeSymbolPicker *m_picker;
};

} // namespace

ModeSymbolPicker::ModeSymbolPicker(const QString &current, QWidget *parent)
    : QListView(parent)
    , m_cells(new QStandardItemModel(this))
{
    setAccessibleName(QStringLiteral("Значок режима"));
    setViewMode(QListView::IconMode);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setResizeMode(QListView::Adjust);
    setMovement(QListView::Static);
    setUniformItemSizes(true);
    setGridSize(QSize(cellEdge, cellEdge));
    setSpacing(0);
    // Turns off selection only; the current index still moves with the arrows.
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setTabKeyNavigation(false);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setItemDelegate(new SymbolCellDelegate(this));
    // Whole rows only, and the wheel moves by rows: no glyph shows cut at the edges.
    setFixedHeight(visibleRows * cellEdge + 2 * frameWidth());
    setMinimumWidth(6 * cellEdge);

    const SymbolCatalog &catalog = SymbolCatalog::shared();
    QStringList names = offeredNames();
    // The stored name's own drawing is picked; a name that draws nothing of the table's keeps a
    // cell of its own, so nothing is lost by opening the sheet.
    const QString drawing = catalog.resourcePath(current, QFont::Normal);
    m_picked = -1;
    // An exact name ends the search at once. Otherwise the first row with the same drawing is the
    // candidate.
    for (qsizetype row = 0; row < names.size(); ++row) {
        if (names[row] == current) {
            m_picked = int(row);
            break;
        }
        // contains() comes before the path comparison, so a name the table lacks is never matched
        // by its drawing.
        if (m_picked < 0 && catalog.contains(current) && catalog.resourcePath(names[row], QFont::Normal) == drawing)
            m_picked = int(row);
    }
    // The cell takes over the stored name, so opening the picker changes nothing. If "bell" is
    // offered, "bell.badge" is stored and both share a drawing, the cell becomes "bell.badge".
    if (m_picked >= 0 && names[m_picked] != current)
        names[m_picked] = current;
    if (m_picked < 0) {
        names.prepend(current);
        m_picked = 0;
    }
    for (const QString &name : names) {
        auto *cell = new QStandardItem;
        cell->setData(name, nameRole);
        // A glyph says nothing to a screen reader, so the name is supplied as its text.
        cell->setData(name, Qt::AccessibleTextRole);
        cell->setEditable(false);
        m_cells->appendRow(cell);
    }
    // The model must be set before the current index, which the view can only take for its own
    // model.
    setModel(m_cells);
    setCurrentIndex(m_cells->index(m_picked, 0));

    connect(this, &QAbstractItemView::clicked, this, &ModeSymbolPicker::pick);
}

QString ModeSymbolPicker::picked() const
{
    // There is at least one cell even with an empty table, because the constructor then adds the
    // current name, so the row is valid.
    return m_cells->index(m_picked, 0).data(nameRole).toString();
}

QStringList ModeSymbolPicker::names() const
{
    QStringList all;
    for (int row = 0; row < m_cells->rowCount(); ++row)
        all.append(m_cells->index(row, 0).data(nameRole).toString());
    return all;
}

void ModeSymbolPicker::pick(const QModelIndex &index)
{
    // Return or Space with no current cell arrives here and leaves the pick as it was.
    if (!index.isValid())
        return;
    const int previous = m_picked;
    // Set before the repaints and the signal, so the delegate and any listener that calls picked()
    // see the new row.
    m_picked = index.row();
    setCurrentIndex(index);
    // The view knows nothing of m_picked, so the cell that loses the fill has to be repainted
    // explicitly.
    update(m_cells->index(previous, 0));
    update(index);
    // Picking the same cell again is silent.
    if (previous != m_picked)
        emit symbolPicked(picked());
}

void ModeSymbolPicker::keyPressEvent(QKeyEvent *event)
{
    // Return picks here and goes no further: the sheet's Return (Сохранить) is for the fields.
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        pick(currentIndex());
        event->accept();
        return;
    // The arrows go to the list view, which moves the current index and leaves m_picked alone.
    default:
        QListView::keyPressEvent(event);
    }
}

void ModeSymbolPicker::showEvent(QShowEvent *event)
{
    QListView::showEvent(event);
    // The picked symbol on the second row, the one before it in view above.
    doItemsLayout();
    const QRect cell = rectForIndex(m_cells->index(m_picked, 0));
    // The rectangle is in content coordinates, so its top serves directly as a scroll value: a
    // cell at 200 scrolls to 160. A cell in the first row would give -40 and is held at 0.
    verticalScrollBar()->setValue(std::max(0, cell.top() - cellEdge));
}

void ModeSymbolPicker::updateGeometries()
{
    // The base class sets the scroll steps itself, so ours must follow it: 40 for a single step
    // and 160 for a page.
    QListView::updateGeometries();
    verticalScrollBar()->setSingleStep(cellEdge);
    verticalScrollBar()->setPageStep(visibleRows * cellEdge);
}

bool ModeSymbolPicker::event(QEvent *event)
{
    // The cells are painted on the viewport, a widget of its own, so that is what needs the
    // repaint.
    if (Theme::isLookChange(event))
        viewport()->update();
    return QListView::event(event);
}

} // namespace Quorvel
