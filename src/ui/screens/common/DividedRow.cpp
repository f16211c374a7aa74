/*
 * Draws an optional one-pixel line at the bottom of a row. Toggling the line or a look change only
 * schedules a repaint; the colour is looked up anew at each paint.
 */
#include "ui/screens/common/DividedRow.h"

#include "ui/design/Theme.h"

#include <QPainter>

namespace Quorvel {

DividedRow::DividedRow(int minimumHeight, int dividerIndent, QWidget *parent)
    : QWidget(parent)
    , m_indent(dividerIndent)
{
    setMinimumHeight(minimumHeight);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void DividedRow::setDividerShown(bool shown)
{
    if (shown != m_divider) {
        m_divider = shown;
        update();
    }
}

void DividedRow::paintEvent(QPaintEvent *)
{
    if (!m_divider)
        return;
    QPainter painter(this);
    // At a height of 48 this fills y = 47, from the indent to the right edge.
    painter.fillRect(QRect(m_indent, height() - 1, width() - m_indent, 1), Theme::paletteFor(this).borderPrimary);
}

bool DividedRow::event(QEvent *event)
{
    if (Theme::isLookChange(event))
        update();
    return QWidget::event(event);
}

} // namespace Quorvel
