#include "ui/screens/modes/AccentSwatch.h"

#include "ui/design/ColourContrast.h"
#include "ui/design/Painting.h"
#include "ui/design/QuorvelPalette.h"
#include "ui/design/Theme.h"
#include "ui/screens/modes/ModeDraftRules.h"

#include <QPainter>

namespace Quorvel {

AccentSwatch::AccentSwatch(const QString &hex, QWidget *parent)
    : QAbstractButton(parent)
    , m_hex(hex)
{
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(QStringLiteral("Выбрать цвет ") + hex);
    setToolTip(hex.toHtmlEscaped());
    setFixedSize(sizeHint());
}

void AccentSwatch::setRinged(bool ringed)
{
    if (ringed == m_ringed)
        return;
    m_ringed = ringed;
    update();
}

void AccentSwatch::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QuorvelPalette &tokens = Theme::paletteFor(this);
    const QRectF circle = QRectF(rect()).adjusted(2, 2, -2, -2);
    const QColor colour = ModeDraftRules::color(m_hex);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawEllipse(circle);
    // A colour too close to the card it sits on (the darkest one on a dark card) keeps its own hue
    // but gets an edge moved towards the text colour until it stands 3:1 from the card; the others
    // need none, and the edge vanishes into their fill.
    const QColor edge = ColourContrast::standingOut(colour, tokens.textPrimary, tokens.backgroundSecondary, 3.0);
    if (edge != colour) {
        paintCardEdge(painter, circle, Outline::ellipse(), edge, 1.5);
    }
    if (m_ringed) {
        // White in every appearance, like the logo tiles, so it reads on each of the six colours.
        painter.setPen(QPen(TileColours::fill(), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(circle.adjusted(4, 4, -4, -4));
    }
    if (m_focus->shows())
        paintFocusRing(painter, rect(), Outline::ellipse(), tokens.textSecondary);
}

} // namespace Quorvel
