/*
 * Paints a whole menu button itself: the fill first, the focus ring over it, then the text and
 * chevron through paintContent(), which a subclass can replace. sizeHint() and paintContent()
 * measure with the same font, paddings and chevron size, so a change to one needs the same change
 * in the other.
 */
#include "ui/screens/common/MenuTextButton.h"

#include "ui/design/ButtonFeedback.h"
#include "ui/design/ContinuousShape.h"
#include "ui/design/Painting.h"
#include "ui/design/Theme.h"
#include "ui/design/assets/QuorvelType.h"
#include "ui/design/assets/SymbolImages.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPainter>
#include <QtMath>

namespace Quorvel {

MenuTextButton::MenuTextButton(const QString &text, QWidget *parent)
    : QToolButton(parent)
    , m_feedback(new ButtonFeedback(this, Timing::instant(), ButtonFeedback::none))
{
    setText(text);
    setAccessibleName(text);
    setFont(QuorvelType::sans(13, QFont::Medium));
    setAutoRaise(true);
    setPopupMode(QToolButton::InstantPopup);
    setFocusPolicy(Qt::StrongFocus);
    // The text is drawn without eliding, so the button holds to its hint in both directions.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
}

QSize MenuTextButton::sizeHint() const
{
    const QFontMetricsF metrics(font());
    const qreal chevron = SymbolImages::edgeForPointSize(chevronPointSize);
    // A text 40.3 wide and a chevron 12 wide ask for 16 + 40.3 + 5 + 12 = 73.3, rounded up to 74
    // so that the fraction is not clipped.
    return QSize(qCeil(2 * horizontalPadding + metrics.horizontalAdvance(text()) + chevronSpacing + chevron),
        qCeil(2 * verticalPadding + metrics.height()));
}

void MenuTextButton::keyPressEvent(QKeyEvent *event)
{
    // Without a menu these keys keep the base class's handling. showMenu() returns only once the
    // menu has closed, so nothing here touches the button after it.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Down) && menu()) {
        showMenu();
        return;
    }
    QToolButton::keyPressEvent(event);
}

bool MenuTextButton::event(QEvent *event)
{
    if (Theme::isLookChange(event))
        update();
    return QToolButton::event(event);
}

void MenuTextButton::paintEvent(QPaintEvent *)
{
    const QuorvelPalette &tokens = Theme::paletteFor(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    const QPainterPath shape = ContinuousShape::roundedRect(bounds, 8);
    // While the button is down the full fill is painted directly; otherwise the feedback object
    // paints it, given transparent and the tertiary colour.
    if (isDown())
        painter.fillPath(shape, tokens.backgroundTertiary);
    else
        m_feedback->fill(painter, shape, Qt::transparent, tokens.backgroundTertiary);
    if (m_focus->shows())
        paintFocusRing(painter, bounds, Outline::rounded(8), tokens.borderStrong);
    paintContent(painter, tokens);
}

void MenuTextButton::paintContent(QPainter &painter, const QuorvelPalette &tokens)
{
    const QFontMetricsF metrics(font());
    const qreal textWidth = metrics.horizontalAdvance(text());
    const QRectF label(horizontalPadding, 0, textWidth, height());
    painter.setFont(font());
    painter.setPen(tokens.textPrimary);
    painter.drawText(label, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
    const qreal chevron = SymbolImages::edgeForPointSize(chevronPointSize);
    // The chevron follows the measured text, not the right edge: a text 40 wide puts it at 8 + 40
    // + 5 = 53, centred in the height.
    SymbolImages::paint(painter, QRectF(label.right() + chevronSpacing, (height() - chevron) / 2, chevron, chevron),
        QStringLiteral("chevron.down"), chevronPointSize, QFont::DemiBold, tokens.textSecondary);
}

} // namespace Quorvel
