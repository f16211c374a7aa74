/*
 * Shows a search field over a list of commands in a panel centred on a dimmed backdrop. The model
 * holds the full command list and the positions that match the query; typing or a library change
 * refilters it, and rebuild() then restores the highlight and resizes the panel. The focus stays
 * in the search field, whose key presses pass through eventFilter first, so that arrows move the
 * highlight and Return runs it. The view's selected index and the model's highlight must change
 * together, which setSelectedIndex() and rebuild() take care of. Running a command, Escape and a
 * press outside the panel end in dismiss().
 */
#include "ui/shell/CommandPaletteView.h"

#include "core/AppStore.h"
#include "core/library/LibraryState.h"
#include "ui/design/BrandIconView.h"
#include "ui/design/ContinuousShape.h"
#include "ui/design/Painting.h"
#include "ui/design/Theme.h"
#include "ui/design/TokenLabel.h"
#include "ui/design/assets/QuorvelType.h"
#include "ui/design/assets/SymbolImages.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>

namespace Quorvel {

namespace {

class SearchGlyph : public QWidget {
public:
    using QWidget::QWidget;
    QSize sizeHint() const override { return QSize(20, 20); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        SymbolImages::paint(painter, rect(), QStringLiteral("magnifyingglass"), 15, QFont::Normal,
            Theme::paletteFor(this).textTertiary);
    }
};

// The list keeps 8 pixels clear around its rows.
class PaddedListView : public QListView {
public:
    // Each row carries its gap of 4 below it, so a bottom margin of 4 plus the last row's gap
    // makes the same 8 as on the other sides.
    PaddedListView() { setViewportMargins(8, 8, 8, 8 - PaletteRowDelegate::rowGap); }
};

class PanelSurface : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        const QuorvelPalette &tokens = Theme::paletteFor(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const Outline outline = Outline::rounded(16.5);
        painter.fillPath(outline.path(rect(), 0.5), tokens.backgroundPrimary);
        // The divider lies directly under the search row, in the pixel that the panel's layout
        // leaves free between the field and the list.
        painter.fillRect(QRectF(0, CommandPaletteView::searchRowHeight, width(), 1), tokens.borderPrimary);
        paintCardEdge(painter, rect(), outline, tokens.borderStrong);
    }
};

} // namespace

// The rows are positions in m_search, so both have to be replaced within one reset; old positions
// could point past the end of a shorter list.
void PaletteCommandModel::setCommands(QList<PaletteCommand> commands)
{
    beginResetModel();
    m_search = PaletteSearch(std::move(commands));
    m_rows = m_search.filter(m_query);
    endResetModel();
}

void PaletteCommandModel::setQuery(const QString &query)
{
    // Stored before the early return, because setCommands() filters a new list with it even when
    // this query left the rows unchanged.
    m_query = query;
    QList<qsizetype> rows = m_search.filter(query);
    if (rows == m_rows)
        return;
    // Reached when the matches differ; a further letter that keeps the same rows costs no reset,
    // and the list keeps its scroll position.
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

QList<PaletteCommand> PaletteCommandModel::commands() const
{
    QList<PaletteCommand> shown;
    shown.reserve(m_rows.size());
    for (const qsizetype at : m_rows)
        shown.append(m_search.commands()[at]);
    return shown;
}

void PaletteCommandModel::setHighlighted(int row)
{
    const int previous = m_highlighted;
    m_highlighted = row;
    // Both the row losing the highlight and the one gaining it need a repaint. The range check
    // matters after filtering: with 2 rows left, moving from 5 to 0 reports row 0 alone.
    for (const int each : { previous, row }) {
        if (each >= 0 && each < m_rows.size())
            emit dataChanged(index(each), index(each), { highlightedRole });
    }
}

int PaletteCommandModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: rows have no children, so a valid parent counts zero.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant PaletteCommandModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const PaletteCommand &command = this->command(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return command.title;
    case Qt::AccessibleDescriptionRole:
    case subtitleRole:
        return command.subtitle;
    case iconRole:
        return command.icon;
    case highlightedRole:
        return index.row() == m_highlighted;
    default:
        return {};
    }
}

QSize PaletteRowDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    // Every row the same height, gap included, so that the list lays out thousands of rows at once;
    // the list's bottom margin is short by the gap to make up for the last one.
    return QSize(CommandPaletteView::panelWidth - 16, rowHeight + rowGap);
}

void PaletteRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The cast needs the list to show a PaletteCommandModel directly; with a proxy model in
    // between it would be invalid.
    const auto *model = static_cast<const PaletteCommandModel *>(index.model());
    const PaletteCommand &command = model->command(index.row());
    const QuorvelPalette &tokens = Theme::paletteFor(option.widget);
    // The item is 58 high but the row is painted 54 high, which leaves the gap at the bottom
    // clear.
    const QRectF row(option.rect.x(), option.rect.y(), option.rect.width(), rowHeight);

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (index.data(PaletteCommandModel::highlightedRole).toBool())
        painter->fillPath(ContinuousShape::roundedRect(row, 10), tokens.backgroundTertiary);

    const QRectF iconBox(row.x() + 12, row.y() + (rowHeight - 32) / 2.0, 32, 32);
    // A command with a service gets that service's icon, with its own symbol as the fallback; the
    // others get the symbol on a plain rounded square of the same size.
    if (command.serviceID) {
        BrandIconView::Content content;
        content.serviceID = command.serviceID;
        content.fallbackSystemName = command.icon;
        content.iconSize = 18;
        content.containerSize = 32;
        content.showsContainer = true;
        BrandIconView::paint(*painter, iconBox, content, tokens);
    } else {
        painter->fillPath(ContinuousShape::roundedRect(iconBox, 8), tokens.backgroundTertiary);
        SymbolImages::paint(*painter, iconBox, command.icon, 13, QFont::Normal, tokens.textPrimary);
    }

    const QFont returnFont = [] {
        QFont font;
        font.setPixelSize(10);
        return font;
    }();
    const qreal returnEdge = SymbolImages::edgeForPointSize(10);
    const QRectF returnBox(
        row.right() - 12 - returnEdge, row.y() + (rowHeight - returnEdge) / 2, returnEdge, returnEdge);
    SymbolImages::paint(*painter, returnBox, QStringLiteral("return"), 10, QFont::Normal, tokens.textTertiary);

    // The text takes what the icon and the return sign leave, 13 clear of each. In a row 564 wide
    // starting at 0 it begins at 57 and is 482 wide less returnEdge; longer text is elided.
    const qreal textLeft = iconBox.right() + 13;
    const qreal textWidth = returnBox.left() - 13 - textLeft;
    const QFont titleFont = QuorvelType::sans(13, QFont::Medium);
    const QFont subtitleFont = QuorvelType::sans(12, QFont::Normal);
    const QFontMetricsF titleMetrics(titleFont);
    const QFontMetricsF subtitleMetrics(subtitleFont);
    // Centres the two lines and the 2 between them as one block: heights of 16 and 15 would put
    // the top 10.5 below the row's edge.
    const qreal top = row.y() + (rowHeight - titleMetrics.height() - 2 - subtitleMetrics.height()) / 2;
    painter->setFont(titleFont);
    painter->setPen(tokens.textPrimary);
    painter->drawText(QRectF(textLeft, top, textWidth, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
        titleMetrics.elidedText(command.title, Qt::ElideRight, textWidth));
    painter->setFont(subtitleFont);
    painter->setPen(tokens.textSecondary);
    painter->drawText(QRectF(textLeft, top + titleMetrics.height() + 2, textWidth, subtitleMetrics.height()),
        Qt::AlignLeft | Qt::AlignVCenter, subtitleMetrics.elidedText(command.subtitle, Qt::ElideRight, textWidth));
    painter->restore();
}

CommandPaletteView::CommandPaletteView(
    AppStore &store, const GlobalKeys *keys, const ModeShortcutRegistration *registration, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_keys(keys)
    , m_registration(registration)
    , m_panel(new PanelSurface(this))
    , m_search(new QLineEdit)
    , m_list(new PaddedListView)
    , m_model(new PaletteCommandModel(this))
{
    setAccessibleName(QStringLiteral("Палитра команд"));
    // Mouse events that nothing here handles stop at this view and don't reach its parent.
    setAttribute(Qt::WA_NoMousePropagation);

    auto *searchRow = new QHBoxLayout;
    searchRow->setContentsMargins(18, 0, 18, 0);
    searchRow->setSpacing(12);
    searchRow->addWidget(new SearchGlyph);
    m_search->setFrame(false);
    m_search->setPlaceholderText(QStringLiteral("Введите команду или найдите режим…"));
    m_search->setFont(QuorvelType::sans(16, QFont::Normal));
    m_search->setAccessibleName(QStringLiteral("Поиск команды"));
    m_search->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_search->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; }"));
    searchRow->addWidget(m_search, 1);
    searchRow->addWidget(new TokenLabel(QStringLiteral("esc"), QuorvelType::mono(13), TokenLabel::Colour::tertiary));

    auto *searchBox = new QWidget;
    searchBox->setFixedHeight(searchRowHeight);
    searchBox->setLayout(searchRow);

    m_list->setModel(m_model);
    m_list->setItemDelegate(new PaletteRowDelegate(m_list));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setUniformItemSizes(true);
    // Without tracking, entered would come only while a button is held, and the highlight would
    // not follow the pointer.
    m_list->setMouseTracking(true);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    // A click on a row leaves the keyboard in the search field, where eventFilter expects it.
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // A slim indicator in the palette's own roles instead of the stepped stock scroll bar.
    m_list->setStyleSheet(QStringLiteral("QListView { background: transparent; }"
                                         "QScrollBar:vertical { width: 6px; background: transparent; margin: 0; }"
                                         "QScrollBar::handle:vertical { background: palette(mid); border-radius: 3px;"
                                         " min-height: 24px; }"
                                         "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
                                         "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical"
                                         " { background: transparent; }"));
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setAccessibleName(QStringLiteral("Команды"));

    auto *column = new QVBoxLayout(m_panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(searchBox);
    column->addSpacing(1);
    column->addWidget(m_list);

    m_search->installEventFilter(this);
    // The rows are filtered first, so that selecting and scrolling to the first one works on the
    // new result.
    connect(m_search, &QLineEdit::textChanged, this, [this] {
        rebuild();
        setSelectedIndex(0, true);
    });
    // The pointer doesn't scroll the list: revealing a half-hidden row would move the rows under
    // the pointer.
    connect(
        m_list, &QListView::entered, this, [this](const QModelIndex &index) { setSelectedIndex(index.row(), false); });
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex &index) { runRow(index.row()); });
    // A switch finishing or a sync while the palette is open changes what it offers.
    connect(&m_store.libraryState(), &LibraryState::stateChanged, this, [this] {
        m_model->setCommands(PaletteCommands::build(m_store, m_keys, m_registration));
        rebuild();
    });
    m_model->setCommands(PaletteCommands::build(m_store, m_keys, m_registration));
    rebuild();
}

QRect CommandPaletteView::panelGeometry() const
{
    return m_panel->geometry();
}

void CommandPaletteView::rebuild()
{
    // The query goes first, since the highlight's range check and the panel's height both depend
    // on the new row count.
    m_model->setQuery(m_search->text());
    m_model->setHighlighted(m_selectedIndex);
    placePanel();
}

void CommandPaletteView::placePanel()
{
    const int rows = m_model->rowCount();
    // Margins of 8 and 4 plus 58 for each row: one row needs 70, six need exactly the maximum of
    // 360, and from seven on the list scrolls. Capping the count at 360 before multiplying keeps
    // the product small for any number of rows without changing the capped height.
    const int content = 8 + (8 - PaletteRowDelegate::rowGap)
        + int(qMin<qint64>(rows, listMaximumHeight) * (PaletteRowDelegate::rowHeight + PaletteRowDelegate::rowGap));
    const int listHeight = qMin(content, listMaximumHeight);
    m_list->setFixedHeight(listHeight);
    const int height = searchRowHeight + 1 + listHeight;
    // Centred, but never above the top edge, so the search field stays reachable in a low window.
    // In a view of 1000 by 700 a full list gives a height of 419, placed at 210, 140.
    const QRect placed((width() - panelWidth) / 2, qMax(0, (this->height() - height) / 2), panelWidth, height);
    if (placed == m_panel->geometry())
        return;
    m_panel->setGeometry(placed);
    // The shadow around the panel is this view's own painting.
    update();
}

void CommandPaletteView::setSelectedIndex(int index, bool reveal)
{
    m_selectedIndex = index;
    m_model->setHighlighted(index);
    // The index may lie outside the rows, as 0 does when nothing matches; then there is nothing to
    // scroll to.
    if (reveal && index >= 0 && index < m_model->rowCount())
        m_list->scrollTo(m_model->index(index));
}

void CommandPaletteView::runRow(int row)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    // A copy: dismissing deletes this view and its model.
    const PaletteCommand command = m_model->command(row);
    AppStore &store = m_store;
    PaletteCommands::run(store, command);
    dismiss();
}

void CommandPaletteView::dismiss()
{
    m_store.setCommandPalettePresented(false);
}

bool CommandPaletteView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_search || event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    const int count = int(m_model->rowCount());
    switch (key->key()) {
    case Qt::Key_Down:
        // The highlight stops at the ends instead of wrapping: with 3 rows, Down on 2 stays on 2.
        // The inner qMax keeps the index at 0 when the list is empty, where count - 1 would be -1.
        setSelectedIndex(qMin(m_selectedIndex + 1, qMax(count - 1, 0)), true);
        return true;
    case Qt::Key_Up:
        setSelectedIndex(qMax(m_selectedIndex - 1, 0), true);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (m_selectedIndex >= 0 && m_selectedIndex < count) {
            runRow(m_selectedIndex);
            return true;
        }
        // Nothing to run: the key goes on to whoever wants it.
        event->ignore();
        return false;
    case Qt::Key_Escape:
        dismiss();
        return true;
    default:
        return QWidget::eventFilter(watched, event);
    }
}

void CommandPaletteView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Theme::paletteFor(this).overlay);
    // Painted here from a kept picture, not as an effect on the panel: an effect renders and blurs
    // the whole panel again for every row that changes, which cost most of a keystroke's frame.
    QColor shade(Qt::black);
    shade.setAlphaF(0.18f);
    painter.setRenderHint(QPainter::Antialiasing);
    m_shadow.paint(painter, ContinuousShape::roundedRect(QRectF(m_panel->geometry()), 16),
        { shade, 40, QPointF(0, 18) }, devicePixelRatioF());
}

void CommandPaletteView::mousePressEvent(QMouseEvent *event)
{
    // Presses that the panel's widgets leave unhandled also arrive here, so the position has to be
    // checked, or a click on an empty part of the panel would close it.
    if (!m_panel->geometry().contains(event->position().toPoint()))
        dismiss();
}

void CommandPaletteView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placePanel();
}

void CommandPaletteView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The keys are filtered on the search field alone, so without the focus there neither the
    // arrows nor Escape would work.
    m_search->setFocus(Qt::OtherFocusReason);
}

} // namespace Quorvel
