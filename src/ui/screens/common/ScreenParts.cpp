/*
 * Empties layouts before a refill, links widgets into Tab order, and paints three small widgets
 * that rows and cards are built from. A screen that rebuilds a list calls discardLayoutItems
 * first, adds the new widgets, and can then hand its controls to chainTabOrder in reading order.
 * The widgets look up their colours in the theme on each paint and keep none of their own.
 */
#include "ui/screens/common/ScreenParts.h"

#include "ui/design/ButtonFeedback.h"
#include "ui/design/ContinuousShape.h"
#include "ui/design/Painting.h"
#include "ui/design/SurfaceCard.h"
#include "ui/design/Theme.h"
#include "ui/design/assets/QuorvelType.h"
#include "ui/design/assets/SymbolImages.h"

#include <QHBoxLayout>
#include <QLayout>
#include <QPainter>
#include <QPainterPath>

namespace Quorvel {

void discardLayoutItems(QLayout *layout)
{
    // takeAt gives up ownership of the item and returns null once the layout is empty, which ends
    // the loop; the item itself is therefore deleted here, apart from the widget it held.
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        } else if (QLayout *inner = item->layout()) {
            // A nested layout is its own layout item. Its contents have to go first, because the
            // delete below frees the layout but not the widgets it arranged.
            discardLayoutItems(inner);
        }
        delete item;
    }
}

namespace {

// The next widget that Tab can stop at after widget in the window's focus chain.
QWidget *nextTabStop(QWidget *widget)
{
    // The focus chain is a ring, so the walk comes back to the starting widget when no other one
    // accepts Tab. Only the focus policy is tested, so hidden and disabled widgets count as stops
    // too.
    QWidget *next = widget->nextInFocusChain();
    while (next != widget && !(next->focusPolicy() & Qt::TabFocus))
        next = next->nextInFocusChain();
    return next;
}

} // namespace

void chainTabOrder(const QList<QWidget *> &widgets)
{
    // Only pairs out of order are linked again: a long list with one new row costs one link.
    QWidget *previous = nullptr;
    for (QWidget *widget : widgets) {
        if (!widget)
            continue;
        // With A, B, C already linked and N created last, the list A, N, B, C finds B after A and
        // moves N there; N then leads to B and B to C, so nothing else is touched.
        if (previous && nextTabStop(previous) != widget)
            QWidget::setTabOrder(previous, widget);
        previous = widget;
    }
}

RowDivider::RowDivider(int leadingIndent, QWidget *parent)
    : QWidget(parent)
    , m_indent(leadingIndent)
{
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void RowDivider::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The indent is left free on the leading side: a width of 200 with an indent of 36 fills 36 to
    // 200 left to right, and 0 to 164 right to left.
    const int start = layoutDirection() == Qt::RightToLeft ? 0 : m_indent;
    painter.fillRect(QRect(start, 0, width() - m_indent, 1), Theme::paletteFor(this).borderPrimary);
}

TableHeaderRow::TableHeaderRow(int height, qreal tracking, QWidget *parent)
    : QWidget(parent)
    , m_tracking(tracking)
{
    setFixedHeight(height);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(20, 0, 20, 0);
    row->setSpacing(12);
}

void TableHeaderRow::addColumn(const QString &title, int width, Qt::Alignment alignment)
{
    auto *label = new TokenLabel(title, QuorvelType::sans(11, QFont::DemiBold), TokenLabel::Colour::tertiary);
    label->setTracking(m_tracking);
    label->setAlignment(alignment | Qt::AlignVCenter);
    // The cast holds as long as the constructor is what installs the layout, and installs a
    // QHBoxLayout.
    auto *row = static_cast<QHBoxLayout *>(layout());
    if (width > 0) {
        label->setFixedWidth(width);
        row->addWidget(label);
    } else if (width < 0) {
        row->addWidget(label);
    } else {
        // Ignored keeps a long title's size hint from widening the column; the stretch of 1 then
        // gives it the room left over.
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        row->addWidget(label, 1);
    }
}

void TableHeaderRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The card's corner radius at the top, square at the bottom where the rows begin.
    const qreal radius = SurfaceCard::cornerRadius - 1;
    QRectF box = QRectF(rect()).adjusted(1, 1, -1, 0);
    // The shape reaches two radii below the box, so its lower rounded corners fall outside the
    // clip and the visible bottom edge stays straight.
    QPainterPath path = ContinuousShape::roundedRect(box.adjusted(0, 0, 0, radius * 2), radius);
    painter.setClipRect(box);
    painter.fillPath(path, Theme::paletteFor(this).backgroundTertiary);
}

PlainSymbolButton::PlainSymbolButton(const QString &systemName, const QString &help, QWidget *parent)
    : QAbstractButton(parent)
    , m_systemName(systemName)
    , m_feedback(new ButtonFeedback(this, Timing::instant(), ButtonFeedback::none))
{
    setToolTip(plainToolTip(help));
    setAccessibleName(help);
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void PlainSymbolButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QuorvelPalette &tokens = Theme::paletteFor(this);
    // A press shows the full primary ink at once; otherwise the feedback object mixes the two
    // inks.
    const QColor ink = isDown() ? tokens.textPrimary : m_feedback->mixed(tokens.textSecondary, tokens.textPrimary);
    SymbolImages::paint(painter, QRectF(rect()), m_systemName, 12, QFont::Medium, ink);
    if (m_focus->shows())
        paintFocusRing(painter, rect(), Outline::rounded(8), tokens.borderStrong);
}

} // namespace Quorvel
