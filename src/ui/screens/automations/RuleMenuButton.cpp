#include "ui/screens/automations/RuleMenuButton.h"

#include "ui/design/ContinuousShape.h"
#include "ui/design/Theme.h"
#include "ui/design/assets/SymbolImages.h"

#include <QKeyEvent>
#include <QMenu>
#include <QPainter>

namespace Quorvel {

RuleMenuButton::RuleMenuButton(const QString &accessibleName, QWidget *parent)
    : QToolButton(parent)
{
    setAccessibleName(accessibleName);
    setToolTip(accessibleName.toHtmlEscaped());
    setAutoRaise(true);
    setPopupMode(QToolButton::InstantPopup);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_Hover);
}

void RuleMenuButton::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Down) && menu()) {
        showMenu();
        return;
    }
    QToolButton::keyPressEvent(event);
}

bool RuleMenuButton::event(QEvent *event)
{
    if (Theme::isLookChange(event))
        update();
    return QToolButton::event(event);
}

void RuleMenuButton::paintEvent(QPaintEvent *)
{
    const QuorvelPalette &tokens = Theme::paletteFor(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    if (underMouse() || isDown())
        painter.fillPath(ContinuousShape::roundedRect(bounds, 8), tokens.backgroundTertiary);
    if (hasFocus()) {
        painter.setPen(QPen(tokens.borderStrong, 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(ContinuousShape::roundedRect(bounds.adjusted(0.75, 0.75, -0.75, -0.75), 7.25));
    }
    SymbolImages::paint(painter, bounds, QStringLiteral("ellipsis"), 14, QFont::Medium, tokens.textPrimary);
}

} // namespace Quorvel
