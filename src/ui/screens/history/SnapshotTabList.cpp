/*
 * Keeps the checks of a snapshot's tabs and draws and toggles the tabs as list rows. The model
 * holds the checks as a set of tab IDs beside a tab list that stays as constructed, and later
 * changes to the set go through setData. The delegate measures and paints a row from the same
 * fonts and constants, and turns left clicks and Space into toggle calls on the model.
 */
#include "ui/screens/history/SnapshotTabList.h"

#include "model/BoundedText.h"
#include "ui/design/BrandIconView.h"
#include "ui/design/ContinuousShape.h"
#include "ui/design/Pills.h"
#include "ui/design/Theme.h"
#include "ui/design/assets/BrandIconCatalog.h"
#include "ui/design/assets/QuorvelType.h"
#include "ui/design/assets/SymbolImages.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace Quorvel {

namespace {

constexpr qreal titleSize = 13;
constexpr qreal urlSize = 12;
// textSpacing lies between title and address; columnSpacing separates the check, the icon, the
// texts and the pill.
constexpr int textSpacing = 3;
constexpr int columnSpacing = 12;
constexpr qreal checkPointSize = 15;

QFont titleFont()
{
    return QuorvelType::sans(titleSize, QFont::Medium);
}

QFont urlFont()
{
    return QuorvelType::sans(urlSize, QFont::Normal);
}

BrandIconView::Content snapshotIconContent(const BrowserTab &tab)
{
    return { BrandIconCatalog::serviceID(tab), QStringLiteral("globe"), 17, SnapshotTabDelegate::iconContainer, true,
        tab.customIconPath };
}

} // namespace

// chosen is taken as given and not compared with tabs, so it should hold only IDs of these tabs;
// an ID without a row could never be unchecked in the list.
SnapshotTabModel::SnapshotTabModel(QList<BrowserTab> tabs, QSet<QUuid> chosen, QObject *parent)
    : QAbstractListModel(parent)
    , m_tabs(std::move(tabs))
    , m_chosen(std::move(chosen))
{
}

int SnapshotTabModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_tabs.size());
}

QVariant SnapshotTabModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_tabs.size())
        return {};
    const BrowserTab &tab = m_tabs.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return boundedText(tab.title);
    // Both texts go into one arg() call, which substitutes them in a single pass, so a title
    // containing %2 is not filled with the address.
    case Qt::ToolTipRole:
        // Written as markup on purpose, so that a title that looks like markup shows as typed.
        return QStringLiteral("<p style='white-space:pre'>%1<br>%2</p>")
            .arg(boundedText(tab.title).toHtmlEscaped(), boundedText(tab.url).toHtmlEscaped());
    case Qt::CheckStateRole:
        return m_chosen.contains(tab.id) ? Qt::Checked : Qt::Unchecked;
    case urlRole:
        return boundedText(tab.url);
    case tabRole:
        return int(tab.role);
    default:
        return {};
    }
}

bool SnapshotTabModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::CheckStateRole || !index.isValid() || index.row() >= m_tabs.size())
        return false;
    const QUuid id = m_tabs.at(index.row()).id;
    const bool checked = value.value<Qt::CheckState>() == Qt::Checked;
    // Setting the state a tab already has succeeds without any signal, so watchers hear only of
    // real changes.
    if (checked == m_chosen.contains(id))
        return true;
    if (checked)
        m_chosen.insert(id);
    else
        m_chosen.remove(id);
    // Both signals come after the set has changed, so a slot that reads chosen() sees the new
    // choice. dataChanged repaints the row; chosenChanged drives the confirm button.
    Q_EMIT dataChanged(index, index, { Qt::CheckStateRole });
    Q_EMIT chosenChanged();
    return true;
}

// row must be in range: the tab is read here before setData makes its own check.
void SnapshotTabModel::toggle(int row)
{
    const QModelIndex at = index(row);
    setData(at, m_chosen.contains(m_tabs.at(row).id) ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}

Qt::ItemFlags SnapshotTabModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable;
}

SnapshotTabDelegate::SnapshotTabDelegate(QWidget *owner)
    : QStyledItemDelegate(owner)
    , m_owner(owner)
{
    // One hidden pill per role, owned by owner and reused for all rows. The enum value is the
    // index into an array of five, so a further role needs a larger array.
    for (const TabRole role : allCases<TabRole>()) {
        auto *pill = new RolePill(role, owner);
        pill->hide();
        pill->resize(pill->sizeHint());
        m_pills[size_t(role)] = pill;
    }
}

QSize SnapshotTabDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    const qreal text = QFontMetricsF(titleFont()).height() + textSpacing + QFontMetricsF(urlFont()).height();
    // The taller of icon and text sets the height. Text lines of 16 and 15 give 16 + 3 + 15 = 34,
    // more than the icon's 30, so the item is 34 + 24 + 8 = 66 high.
    const int content = qCeil(qMax<qreal>(iconContainer, text));
    return QSize(option.rect.width(), content + 2 * rowPadding + rowSpacing);
}

void SnapshotTabDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QuorvelPalette &tokens = Theme::paletteFor(m_owner);
    // Paired with the restore at the end, so that pen, brush and font do not leak into the next
    // row.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // The gap between rows is the bottom of each item.
    const QRectF row = QRectF(option.rect).adjusted(0, 0, 0, -rowSpacing);
    const QPainterPath shape = ContinuousShape::roundedRect(row, 10);
    painter->fillPath(shape, tokens.backgroundSecondary);
    // The ring is inset by half its 1.5 pen, which keeps the stroke inside the row, and its radius
    // shrinks by the same 0.75, from 10 to 9.25.
    if (option.state & QStyle::State_HasFocus) {
        painter->setPen(QPen(tokens.borderStrong, 1.5));
        painter->setBrush(Qt::NoBrush);
        painter->drawPath(ContinuousShape::roundedRect(row.adjusted(0.75, 0.75, -0.75, -0.75), 9.25));
    }

    const QRectF inner = row.adjusted(rowPadding, rowPadding, -rowPadding, -rowPadding);
    qreal x = inner.left();
    const bool checked = index.data(Qt::CheckStateRole).value<Qt::CheckState>() == Qt::Checked;
    const qreal checkEdge = SymbolImages::edgeForPointSize(checkPointSize);
    SymbolImages::paint(*painter, QRectF(x, inner.center().y() - checkEdge / 2, checkEdge, checkEdge),
        checked ? QStringLiteral("checkmark.square.fill") : QStringLiteral("square"), checkPointSize, QFont::Normal,
        tokens.textPrimary);
    x += checkEdge + columnSpacing;

    // The cast is unchecked, so the view must use a SnapshotTabModel directly, with no proxy model
    // in between.
    const auto *model = static_cast<const SnapshotTabModel *>(index.model());
    const BrowserTab &tab = model->tab(index.row());
    BrandIconView::paint(*painter, QRectF(x, inner.center().y() - iconContainer / 2.0, iconContainer, iconContainer),
        snapshotIconContent(tab), tokens);
    x += iconContainer + columnSpacing;

    RolePill *pill = m_pills[size_t(tab.role)];
    const QSize pillSize = pill->sizeHint();
    // The pill is placed from the right edge first; the texts then get what is left between icon
    // and pill.
    const QPointF pillAt(inner.right() - pillSize.width(), inner.center().y() - pillSize.height() / 2.0);
    const qreal textRight = pillAt.x() - columnSpacing;

    const QFont title = titleFont();
    const QFont url = urlFont();
    const qreal titleHeight = QFontMetricsF(title).height();
    const qreal urlHeight = QFontMetricsF(url).height();
    const qreal top = inner.center().y() - (titleHeight + textSpacing + urlHeight) / 2;
    // In a very narrow row the pill may reach past the icon; the width then stops at 0 instead of
    // going negative.
    const qreal width = qMax<qreal>(0, textRight - x);
    painter->setFont(title);
    painter->setPen(tokens.textPrimary);
    painter->drawText(QRectF(x, top, width, titleHeight), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
        QFontMetricsF(title).elidedText(boundedText(tab.title), Qt::ElideRight, width));
    painter->setFont(url);
    painter->setPen(tokens.textSecondary);
    painter->drawText(QRectF(x, top + titleHeight + textSpacing, width, urlHeight),
        Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
        QFontMetricsF(url).elidedText(boundedText(tab.url), Qt::ElideRight, width));

    // The pill as the pill itself paints it, in the sheet's text colour.
    pill->resize(pillSize);
    // grab() renders the widget although it is hidden, at the size hint just applied to it.
    painter->drawPixmap(pillAt, pill->grab());
    painter->restore();
}

bool SnapshotTabDelegate::editorEvent(
    QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option, const QModelIndex &index)
{
    auto *tabs = qobject_cast<SnapshotTabModel *>(model);
    if (!tabs || !index.isValid())
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonRelease: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // The bottom 8 of an item is the gap, so a click there toggles nothing: in an item 66 high
        // only the upper 58 react.
        const QRect row = option.rect.adjusted(0, 0, 0, -rowSpacing);
        if (mouse->button() == Qt::LeftButton && row.contains(mouse->position().toPoint())) {
            tabs->toggle(index.row());
            return true;
        }
        return false;
    }
    case QEvent::MouseButtonDblClick:
        // Each click of a double click is a toggle of its own; the double click itself is nothing.
        return true;
    case QEvent::KeyPress: {
        // The view passes on keys for its current row. Return is not taken here, since the sheet
        // uses it to confirm.
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Space || key == Qt::Key_Select) {
            tabs->toggle(index.row());
            return true;
        }
        return false;
    }
    default:
        return false;
    }
}

} // namespace Quorvel
