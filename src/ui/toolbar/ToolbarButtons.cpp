/*
 * Draws the toolbar's buttons and its busy arc by hand, in colours looked up from the theme at
 * each paint, so that a change of look needs only a repaint. The button classes share one path:
 * event() notes how focus arrived and hands the event on to Qt, and paintEvent() draws the
 * background, then the content dimmed by ButtonFeedback, then the focus ring. Lengths are written
 * unscaled and multiplied by the scale given at construction. A mode button also settles its width
 * with its row: a cap feeds its size hints, and the width it then gets decides where its name is
 * elided.
 */
#include "ui/toolbar/ToolbarButtons.h"

#include "model/BoundedText.h"
#include "ui/design/AnimatedValue.h"
#include "ui/design/ButtonFeedback.h"
#include "ui/design/ContinuousShape.h"
#include "ui/design/Keycap.h"
#include "ui/design/Painting.h"
#include "ui/design/Theme.h"
#include "ui/design/assets/QuorvelType.h"
#include "ui/design/assets/SymbolImages.h"
#include "ui/toolbar/ToolbarModeLists.h"

#include <QFocusEvent>
#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace Quorvel {

namespace {

// A dynamic property, so that the free functions below can keep the note on any button class
// without a member in each.
constexpr const char *keyboardFocusProperty = "quorvelKeyboardFocus";

// Only gaining focus changes the note. The old value stays after focus leaves, which does not show
// because paintFocus asks hasFocus() first. Focus that returns for another reason, such as the
// window becoming active again, clears it and the ring is not drawn.
void noteFocus(QWidget &widget, const QEvent *event)
{
    if (event->type() == QEvent::FocusIn) {
        const Qt::FocusReason reason = static_cast<const QFocusEvent *>(event)->reason();
        widget.setProperty(keyboardFocusProperty, reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason);
    }
}

// The toolbar's buttons are plain: a press only dims them; a disabled one is faint.
qreal contentOpacity(const QAbstractButton &button, const ButtonFeedback &feedback)
{
    return button.isEnabled() ? feedback.opacity() : 0.4;
}

// Only focus that came from the keyboard is drawn: a window shown or clicked also focuses a button.
void paintFocus(QPainter &painter, const QWidget &widget, const QRectF &rect, qreal radius)
{
    if (!widget.hasFocus() || !widget.property(keyboardFocusProperty).toBool())
        return;
    painter.save();
    // The buttons have already dimmed the painter for their content; the ring stays at full
    // strength while a button is pressed.
    painter.setOpacity(1);
    paintFocusRing(painter, rect, Outline::rounded(radius), Theme::paletteFor(&widget).textSecondary);
    painter.restore();
}

QFont modeFont(qreal scale)
{
    return QuorvelType::system(12 * scale, QFont::Medium);
}

} // namespace

QColor withAlpha(QColor colour, qreal alpha)
{
    // Multiplied, not replaced, so a colour that is already translucent keeps its proportion: 0.5
    // with an alpha of 0.72 gives 0.36.
    colour.setAlphaF(float(colour.alphaF() * alpha));
    return colour;
}

// size is unscaled; sizeHint() applies the scale, and the Fixed policy makes layouts keep to that
// size.
ToolbarIconButton::ToolbarIconButton(
    const QString &symbol, const QString &help, QSizeF size, qreal scale, QWidget *parent)
    : QAbstractButton(parent)
    , m_symbol(symbol)
    , m_size(size)
    , m_scale(scale)
    , m_feedback(new ButtonFeedback(this, Timing::instant(), ButtonFeedback::plain))
{
    setHelp(help);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusPolicy(Qt::TabFocus);
}

void ToolbarIconButton::setSymbol(const QString &symbol)
{
    m_symbol = symbol;
    update();
}

void ToolbarIconButton::setHelp(const QString &help)
{
    setToolTip(ToolbarModeLists::plainToolTip(help));
    setAccessibleName(help);
}

void ToolbarIconButton::setTiled(bool tiled)
{
    m_tiled = tiled;
    update();
}

// An empty string brings the symbol back, since paintEvent chooses between the two by whether the
// keycap is empty.
void ToolbarIconButton::setKeycap(const QString &keys)
{
    m_keycap = keys;
    update();
}

QSize ToolbarIconButton::sizeHint() const
{
    return QSize(qRound(m_size.width() * m_scale), qRound(m_size.height() * m_scale));
}

bool ToolbarIconButton::event(QEvent *event)
{
    noteFocus(*this, event);
    if (Theme::isLookChange(event))
        update();
    return QAbstractButton::event(event);
}

void ToolbarIconButton::paintEvent(QPaintEvent *)
{
    const QuorvelPalette &palette = Theme::paletteFor(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Set before the tile is drawn, so a press or the disabled state dims the tile together with
    // the symbol.
    painter.setOpacity(contentOpacity(*this, *m_feedback));
    const QRectF box = QRectF(rect());
    if (m_tiled)
        painter.fillPath(ContinuousShape::roundedRect(box, 10 * m_scale), withAlpha(palette.backgroundTertiary, 0.72));
    if (m_keycap.isEmpty())
        SymbolImages::paint(painter, box, m_symbol, 13 * m_scale, QFont::DemiBold, palette.textPrimary);
    else
        Keycap::paint(painter, box, m_keycap, m_scale, palette.textPrimary);
    paintFocus(painter, *this, box, 9 * m_scale);
}

// Until setWidthCap() is called the cap is maximumWidth times scale, for example 183 at a scale of
// 1.5. The tooltip is made from the mode as passed in, while the label, the measuring and the
// accessible name use the shortened name.
ToolbarModeButton::ToolbarModeButton(const WorkMode &mode, qreal scale, QWidget *parent)
    : QAbstractButton(parent)
    , m_mode(mode)
    , m_scale(scale)
    , m_widthCap(maximumWidth * scale)
    , m_feedback(new ButtonFeedback(this, Timing::easeOut(0.14), ButtonFeedback::plain))
{
    // Makes Qt repaint the button when the pointer enters or leaves.
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setFont(modeFont(scale));
    // The button measures its name for its width and its label: only the name's bounded start.
    m_mode.name = boundedText(mode.name);
    setToolTip(ToolbarModeLists::plainToolTip(ToolbarModeLists::previewHelp(mode)));
    setAccessibleName(QStringLiteral("Переключиться на режим «") + m_mode.name + QStringLiteral("»"));
}

void ToolbarModeButton::setActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    // The active button keeps its width first when the row is tight.
    updateGeometry();
    update();
}

void ToolbarModeButton::setKeyboardSelected(bool selected)
{
    if (selected == m_keyboardSelected)
        return;
    // The selection changes only the tile and no size hint, so a repaint is enough, unlike in
    // setActive().
    m_keyboardSelected = selected;
    update();
}

// Padding of 11 on both sides, 6 between symbol and text, then the symbol and the uncut name.
// labelRect(), shownName() and paintEvent() use the same figures; changing them in one place only
// would elide names that fit or leave them off centre.
qreal ToolbarModeButton::naturalWidth() const
{
    const qreal symbolEdge = SymbolImages::edgeForPointSize(12 * m_scale);
    const qreal text = QFontMetricsF(modeFont(m_scale)).horizontalAdvance(m_mode.name);
    return (11 + 11 + 6) * m_scale + symbolEdge + text;
}

// cap is in final pixels, with the scale already applied, because sizeHint() compares it directly
// with naturalWidth().
void ToolbarModeButton::setWidthCap(qreal cap)
{
    if (cap == m_widthCap)
        return;
    m_widthCap = cap;
    updateGeometry();
}

QSize ToolbarModeButton::sizeHint() const
{
    // Never less than the symbol and a few letters, however little room the row has.
    const qreal least = (11 + 11 + 6 + 24) * m_scale + SymbolImages::edgeForPointSize(12 * m_scale);
    // The cap gives way to the least width, but a short name still gets no more than it needs: a
    // natural width of 90.2 under a cap of 122 gives 91. Rounding up matters, as losing the
    // fraction would leave too little room and elide a name that fits.
    const qreal width = std::min(naturalWidth(), std::max(m_widthCap, least));
    return QSize(int(std::ceil(width)), qRound(36 * m_scale));
}

QSize ToolbarModeButton::minimumSizeHint() const
{
    // With its minimum equal to its hint, the active button is not squeezed by a layout that
    // respects minimum sizes; the others give up their room first.
    if (m_active)
        return sizeHint();
    // Room for the symbol and a few letters.
    const qreal symbolEdge = SymbolImages::edgeForPointSize(12 * m_scale);
    const int least = int(std::ceil((11 + 11 + 6 + 24) * m_scale + symbolEdge));
    // A short name can need less than the least width, and the minimum must not exceed the hint.
    return QSize(std::min(least, sizeHint().width()), qRound(36 * m_scale));
}

QRectF ToolbarModeButton::labelRect() const
{
    return QRectF(rect()).adjusted(11 * m_scale, 0, -11 * m_scale, 0);
}

QString ToolbarModeButton::shownName() const
{
    const qreal symbolEdge = SymbolImages::edgeForPointSize(12 * m_scale);
    // The reverse of naturalWidth(): what the present width leaves for text after padding, symbol
    // and gap. It goes negative when the button is very narrow, so it is held at 0 below.
    const qreal room = labelRect().width() - symbolEdge - 6 * m_scale;
    return QFontMetricsF(modeFont(m_scale)).elidedText(m_mode.name, Qt::ElideRight, std::max<qreal>(room, 0));
}

bool ToolbarModeButton::event(QEvent *event)
{
    noteFocus(*this, event);
    if (Theme::isLookChange(event))
        update();
    return QAbstractButton::event(event);
}

void ToolbarModeButton::paintEvent(QPaintEvent *)
{
    const QuorvelPalette &palette = Theme::paletteFor(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect());
    // The active button gets no tile, as the row draws its highlight beneath it. Keyboard
    // selection fills the tile at once and takes precedence over the animated hover fill. All this
    // comes before the opacity is set, so contentOpacity() does not dim the tile.
    if (!m_active) {
        const QPainterPath tile = ContinuousShape::roundedRect(box, 10 * m_scale);
        const QColor faint = withAlpha(palette.backgroundTertiary, 0.7);
        if (m_keyboardSelected)
            painter.fillPath(tile, faint);
        else if (isEnabled())
            m_feedback->fill(painter, tile, Qt::transparent, faint);
    }
    painter.setOpacity(contentOpacity(*this, *m_feedback));

    const qreal symbolEdge = SymbolImages::edgeForPointSize(12 * m_scale);
    const QString name = shownName();
    const QFont font = modeFont(m_scale);
    const qreal textWidth = QFontMetricsF(font).horizontalAdvance(name);
    const QRectF label = labelRect();
    const qreal contentWidth = symbolEdge + 6 * m_scale + textWidth;
    // Centres symbol and name as one group: content 80 wide in a label of 100 starts 10 in. If the
    // content is wider than the label, the offset stays 0, so the symbol keeps its place and the
    // excess runs out to the right.
    const qreal left = label.left() + std::max<qreal>(0, (label.width() - contentWidth) / 2);
    SymbolImages::paint(painter, QRectF(left, box.top(), symbolEdge, box.height()), m_mode.symbol, 12 * m_scale,
        QFont::Medium, m_active ? palette.textPrimary : palette.textSecondary);
    painter.setFont(font);
    painter.setPen(palette.textPrimary);
    // The extra pixel is slack, so that rounding in the text's measured width does not clip its
    // last letter.
    painter.drawText(QRectF(left + symbolEdge + 6 * m_scale, box.top(), textWidth + 1, box.height()),
        Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, name);

    if (m_active) {
        // The bar is 2 high and ends 2 above the lower edge: at scale 1 in a button 36 high it
        // spans 32 to 34.
        const QRectF bar(
            box.center().x() - 9 * m_scale, box.bottom() - 2 * m_scale - 2 * m_scale, 18 * m_scale, 2 * m_scale);
        painter.fillPath(ContinuousShape::capsule(bar), withAlpha(palette.textPrimary, 0.72));
    }
    paintFocus(painter, *this, box, 10 * m_scale);
}

CompactToolbarButton::CompactToolbarButton(qreal scale, QWidget *parent)
    : QAbstractButton(parent)
    , m_scale(scale)
    , m_feedback(new ButtonFeedback(this, Timing::instant(), ButtonFeedback::plain))
{
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setToolTip(ToolbarModeLists::plainToolTip(QStringLiteral("Развернуть Quorvel")));
    setAccessibleName(QStringLiteral("Развернуть панель Quorvel"));
}

QSize CompactToolbarButton::sizeHint() const
{
    return QSize(qRound(54 * m_scale), qRound(54 * m_scale));
}

bool CompactToolbarButton::event(QEvent *event)
{
    noteFocus(*this, event);
    if (Theme::isLookChange(event))
        update();
    return QAbstractButton::event(event);
}

void CompactToolbarButton::paintEvent(QPaintEvent *)
{
    const QuorvelPalette &palette = Theme::paletteFor(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal edge = 54 * m_scale;
    // The square keeps its size and sits in the middle, even if the button is given more room than
    // its hint.
    const QRectF box(QRectF(rect()).center() - QPointF(edge / 2, edge / 2), QSizeF(edge, edge));
    // Half a pixel in on each side keeps the outline, 1 wide and centred on its path, inside the
    // box instead of cut at the widget's edge.
    const QPainterPath shape = ContinuousShape::roundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 15 * m_scale);
    m_feedback->fill(painter, shape, palette.backgroundPrimary, palette.backgroundTertiary);
    painter.setPen(QPen(palette.borderStrong, 1));
    painter.drawPath(shape);
    // Set only after the fill and the outline, so pressing dims the symbol and not the square
    // itself.
    painter.setOpacity(contentOpacity(*this, *m_feedback));
    SymbolImages::paint(
        painter, box, QStringLiteral("square.stack.3d.up.fill"), 15 * m_scale, QFont::DemiBold, palette.textPrimary);
    paintFocus(painter, *this, box, 15 * m_scale);
}

ToolbarProgressIndicator::ToolbarProgressIndicator(qreal scale, QWidget *parent)
    : QWidget(parent)
    , m_scale(scale)
    , m_spin(new AnimatedValue(this, Timing::curve(0.9, 0, 0, 1, 1)))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(QStringLiteral("Переключение режима"));
    connect(m_spin, &AnimatedValue::valueChanged, this, [this](qreal value) {
        m_angle = value;
        update();
    });
}

QSize ToolbarProgressIndicator::sizeHint() const
{
    return QSize(qRound(36 * m_scale), qRound(36 * m_scale));
}

void ToolbarProgressIndicator::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The animation runs only while the indicator is shown; hideEvent() stops it, so a hidden one
    // causes no repaints. Each round goes from 0 to 360, and as both are the same position the
    // restart does not show.
    m_spin->repeat(0, 360, AnimatedValue::Repeat::restart, 0);
}

void ToolbarProgressIndicator::hideEvent(QHideEvent *event)
{
    m_spin->stop();
    QWidget::hideEvent(event);
}

void ToolbarProgressIndicator::paintEvent(QPaintEvent *)
{
    const QuorvelPalette &palette = Theme::paletteFor(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal edge = 14 * m_scale;
    const QRectF ring(QRectF(rect()).center() - QPointF(edge / 2, edge / 2), QSizeF(edge, edge));
    painter.setPen(QPen(withAlpha(palette.textTertiary, 0.35), 2 * m_scale));
    painter.drawEllipse(ring);
    painter.setPen(QPen(palette.textSecondary, 2 * m_scale, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock. The
    // minus sign therefore turns the arc clockwise: an angle of 90 starts it at -1440, six
    // o'clock. Its length is always 100 degrees.
    painter.drawArc(ring, int(-m_angle * 16), 100 * 16);
}

} // namespace Quorvel
