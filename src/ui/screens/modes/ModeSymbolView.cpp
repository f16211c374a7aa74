/*
 * Paints one named symbol in a box whose size is fixed at construction; only the name can change
 * later.
 */
#include "ui/screens/modes/ModeSymbolView.h"

#include "ui/design/ContinuousShape.h"
#include "ui/design/Theme.h"
#include "ui/design/assets/SymbolImages.h"

#include <QPainter>

namespace Quorvel {

ModeSymbolView::ModeSymbolView(const QString &name, const Look &look, QWidget *parent)
    : QWidget(parent)
    , m_name(name)
    , m_look(look)
{
    setFixedSize(look.box);
}

void ModeSymbolView::setName(const QString &name)
{
    // An unchanged name costs no repaint, so callers may set it on every refresh.
    if (name == m_name)
        return;
    m_name = name;
    update();
}

void ModeSymbolView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QuorvelPalette &tokens = Theme::paletteFor(this);
    if (m_look.tile)
        painter.fillPath(ContinuousShape::roundedRect(rect(), 13), tokens.backgroundInverse);
    // ink is a pointer to a palette member, resolved at each paint, so the colour comes from the
    // palette in force then.
    SymbolImages::paint(painter, rect(), m_name, m_look.pointSize, m_look.weight, tokens.*m_look.ink);
}

} // namespace Quorvel
