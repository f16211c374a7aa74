/*
 * Paints a rounded tile with a glyph at its left and lays a frameless, transparent line edit over
 * it. The constructor reserves the left margin from the same figures that paintEvent uses for the
 * glyph, so the two have to change together. Colours come from the theme in two ways: the tile and
 * glyph look them up at each paint, while the line edit holds a palette that restyle has to renew
 * after a look change.
 */
#include "ui/toolbar/ToolbarSearchField.h"

#include "ui/design/ContinuousShape.h"
#include "ui/design/Theme.h"
#include "ui/design/assets/QuorvelType.h"
#include "ui/design/assets/SymbolImages.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>

namespace Quorvel {

ToolbarSearchField::ToolbarSearchField(qreal scale, QWidget *parent)
    : QWidget(parent)
    , m_scale(scale)
    , m_edit(new QLineEdit(this))
{
    // The fixed policy makes layouts keep to sizeHint, which depends on the scale alone.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto *layout = new QHBoxLayout(this);
    // The glyph is painted in the left margin: padding, glyph, spacing.
    const qreal glyph = SymbolImages::edgeForPointSize(13 * scale);
    layout->setContentsMargins(qRound(10 * scale + glyph + 7 * scale), 0, qRound(10 * scale), 0);
    layout->addWidget(m_edit);
    m_edit->setFrame(false);
    m_edit->setPlaceholderText(QStringLiteral("Режим или вкладка"));
    m_edit->setAccessibleName(QStringLiteral("Режим или вкладка"));
    m_edit->setFont(QuorvelType::sans(14 * scale, QFont::Normal));
    // The macOS focus ring would otherwise outline the inner edit instead of the tile.
    m_edit->setAttribute(Qt::WA_MacShowFocusRect, false);
    restyle();
}

QSize ToolbarSearchField::sizeHint() const
{
    return QSize(qRound(168 * m_scale), qRound(36 * m_scale));
}

bool ToolbarSearchField::event(QEvent *event)
{
    // Both calls are needed: restyle reaches only the line edit, and update repaints the tile and
    // glyph. The event still goes on to QWidget.
    if (Theme::isLookChange(event)) {
        restyle();
        update();
    }
    return QWidget::event(event);
}

// The line edit draws no box of its own: the tile behind it is the field.
void ToolbarSearchField::restyle()
{
    const QuorvelPalette &palette = Theme::paletteFor(this);
    // Starting from the current palette keeps the roles that are not set here. Setting a colour
    // without naming a group applies it to the active, inactive and disabled states alike.
    QPalette colours = m_edit->palette();
    colours.setColor(QPalette::Base, Qt::transparent);
    colours.setColor(QPalette::Text, palette.textPrimary);
    colours.setColor(QPalette::PlaceholderText, palette.textTertiary);
    m_edit->setPalette(colours);
}

void ToolbarSearchField::paintEvent(QPaintEvent *)
{
    const QuorvelPalette &palette = Theme::paletteFor(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(ContinuousShape::roundedRect(QRectF(rect()), 10 * m_scale), palette.backgroundTertiary);
    const qreal glyph = SymbolImages::edgeForPointSize(13 * m_scale);
    SymbolImages::paint(painter, QRectF(10 * m_scale, 0, glyph, height()), QStringLiteral("magnifyingglass"),
        13 * m_scale, QFont::Normal, palette.textTertiary);
}

} // namespace Quorvel
