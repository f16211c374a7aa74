/*
 * Draws the stock controls in the colours of the theme that governs each widget and hands
 * everything else to Fusion. The draw overrides fetch a palette through tokens() and pass it to a
 * paint helper; most helpers work under a Pen, which dims disabled controls and restores the
 * painter. Sizes have to agree across the overrides: pixelMetric() reports the dimensions the
 * helpers draw to, and sizeFromContents() adds the room that subControlRect() and subElementRect()
 * take from the text. Scroll bars use their own geometry from scrollBarPart() instead of Fusion's.
 */
#include "ui/design/QuorvelStyle.h"

#include "ui/design/ContinuousShape.h"
#include "ui/design/QuorvelPalette.h"
#include "ui/design/Theme.h"

#include <QCalendarWidget>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QSlider>
#include <QStyleFactory>
#include <QStyleOption>

#include <algorithm>

namespace Quorvel {

namespace {

constexpr qreal buttonRadius = 8;
constexpr qreal checkRadius = 4;
constexpr int indicatorEdge = 16;
// The widest thumb capsule is 8 pixels, so this extent leaves free space on both sides of it.
constexpr int scrollBarExtent = 14;
constexpr int scrollThumbMinimum = 28;
constexpr qreal disabledOpacity = 0.45;
constexpr int pushButtonHeight = 32;

// Continuous corners run about one and a half radii into each side: a short control gets a smaller
// radius, so that its sides keep a straight run that reads as a crisp edge.
QPainterPath rounded(const QRectF &rect, qreal radius)
{
    // With a radius of 7, a shape 31 pixels high keeps 7, as 31 / 3.6 is about 8.6, while one 21
    // pixels high gets about 5.8. The shorter side decides.
    return ContinuousShape::roundedRect(rect, std::min(radius, std::min(rect.width(), rect.height()) / 3.6));
}

bool enabled(const QStyleOption *option)
{
    return option->state & QStyle::State_Enabled;
}

bool focused(const QStyleOption *option)
{
    // A disabled control shows no focus edge, even if its option still carries the focus flag.
    return (option->state & QStyle::State_HasFocus) && enabled(option);
}

// A painter state that ends with the scope: antialiased, dimmed when the control is off.
class Pen {
public:
    // Opacity is multiplied, not replaced, so dimming adds to what the caller has set: a painter
    // at 0.5 goes to 0.225 and returns to 0.5 afterwards. Keep the object in a named variable,
    // since a temporary would restore the painter at the end of its own statement.
    Pen(QPainter *painter, const QStyleOption *option)
        : m_painter(painter)
    {
        m_painter->save();
        m_painter->setRenderHint(QPainter::Antialiasing);
        if (!enabled(option))
            m_painter->setOpacity(m_painter->opacity() * disabledOpacity);
    }
    ~Pen() { m_painter->restore(); }
    // A copy would call restore() a second time for a single save() and unwind the caller's
    // painter state.
    Pen(const Pen &) = delete;
    Pen &operator=(const Pen &) = delete;

private:
    QPainter *m_painter;
};

// The face of a field, a combo box and a spin box: the base fill inside an edge that reads on any
// background; focus doubles the edge in the text colour.
void paintField(QPainter *painter, const QRectF &rect, const QBrush &fill, const QuorvelPalette &tokens, bool focus)
{
    // A one-pixel pen is centred on its path, so the half-pixel inset puts the stroke on whole
    // pixels inside rect. From 0 to 100, the path runs at 0.5 and 99.5 and the stroke covers 0 to
    // 1 and 99 to 100.
    const QRectF edge = rect.adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath shape = rounded(edge, QuorvelStyle::fieldRadius);
    // PE_FrameLineEdit passes no brush, so that only the edge is drawn and whatever is already
    // inside stays visible.
    if (fill.style() != Qt::NoBrush)
        painter->fillPath(shape, fill);
    painter->strokePath(shape, QPen(focus ? tokens.textPrimary : tokens.borderControl, 1));
    if (focus) {
        // The second line lies one pixel further in, with a radius one smaller so that both curves
        // run parallel. As it grows inwards, focus changes neither the control's size nor its
        // layout.
        painter->strokePath(
            rounded(edge.adjusted(1, 1, -1, -1), QuorvelStyle::fieldRadius - 1), QPen(tokens.textPrimary, 1));
    }
}

// A small open chevron pointing the arrow's way, centred in box.
void paintChevron(QPainter *painter, const QRectF &box, Qt::ArrowType direction, const QColor &colour)
{
    // A third of the shorter side, at most 4: a box of 16 by 16 gives 4, so the chevron is 8 long
    // and 4 deep, while a box 9 high gives 3.
    const qreal half = std::min<qreal>(4, std::min(box.width(), box.height()) / 3);
    const QPointF centre = box.center();
    // Painter coordinates grow to the right and downwards, so down and right share a positive rise
    // and up and left a negative one.
    const qreal rise = direction == Qt::DownArrow || direction == Qt::RightArrow ? half / 2 : -half / 2;
    const bool across = direction == Qt::LeftArrow || direction == Qt::RightArrow;
    // Maps a position along the chevron's open side and one towards its tip to x and y, so one
    // path serves all four directions. Pointing down in a 16-pixel box centred on (8, 8), the
    // points are (4, 6), (8, 10) and (12, 6).
    const auto point = [&](qreal along, qreal out) {
        return across ? QPointF(centre.x() + out, centre.y() + along) : QPointF(centre.x() + along, centre.y() + out);
    };
    QPainterPath path;
    path.moveTo(point(-half, -rise));
    path.lineTo(point(0, rise));
    path.lineTo(point(half, -rise));
    QPen pen(colour, 1.5);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter->strokePath(path, pen);
}

void paintCheckBox(QPainter *painter, const QStyleOption *option, const QuorvelPalette &tokens)
{
    const Pen scope(painter, option);
    // The box shrinks with a rectangle smaller than 16 pixels instead of spilling out of it, and
    // is centred in a larger one.
    const qreal edge = std::min<qreal>({ indicatorEdge, qreal(option->rect.width()), qreal(option->rect.height()) });
    QRectF box(0, 0, edge, edge);
    box.moveCenter(QRectF(option->rect).center());
    const QRectF outline = box.adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath shape = rounded(outline, checkRadius);
    const bool on = option->state & QStyle::State_On;
    // The mixed state of a tristate box draws a dash. If both flags are set, the tick wins,
    // because on is tested first below.
    const bool partly = option->state & QStyle::State_NoChange;
    if (on || partly) {
        // A marked box is a solid inverse shape without the control edge, hence the return before
        // the outline is stroked.
        painter->fillPath(shape, tokens.backgroundInverse);
        QPen mark(tokens.textInverse, 1.8);
        mark.setCapStyle(Qt::RoundCap);
        mark.setJoinStyle(Qt::RoundJoin);
        QPainterPath path;
        if (on) {
            // The points are fractions of the box, so the tick scales with it. At 16 pixels they
            // fall at about (4.2, 8.3), (7.0, 11.2) and (12, 5.1) from the top left corner.
            path.moveTo(box.left() + edge * 0.26, box.top() + edge * 0.52);
            path.lineTo(box.left() + edge * 0.44, box.top() + edge * 0.70);
            path.lineTo(box.left() + edge * 0.75, box.top() + edge * 0.32);
        } else {
            path.moveTo(box.left() + edge * 0.28, box.center().y());
            path.lineTo(box.right() - edge * 0.28, box.center().y());
        }
        painter->strokePath(path, mark);
        return;
    }
    painter->fillPath(
        shape, (option->state & QStyle::State_Sunken) ? tokens.backgroundTertiary : tokens.backgroundPrimary);
    painter->strokePath(shape, QPen(tokens.borderControl, 1));
}

void paintPushButton(QPainter *painter, const QStyleOption *option, const QuorvelPalette &tokens)
{
    const Pen scope(painter, option);
    // A checkable button that is switched on keeps the pressed look after the mouse is released.
    const bool down = option->state & (QStyle::State_Sunken | QStyle::State_On);
    const QRectF edge = QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath shape = rounded(edge, buttonRadius);
    painter->fillPath(shape, down ? tokens.backgroundTertiary : tokens.backgroundSecondary);
    painter->strokePath(shape, QPen(tokens.borderControl, 1));
}

void paintSeparator(QPainter *painter, const QRect &rect, const QuorvelPalette &tokens)
{
    // The line stops 8 pixels short of each side: an item 200 pixels wide gets a line of 184.
    // Whole-pixel coordinates keep it sharp without antialiasing.
    painter->fillRect(QRect(rect.left() + 8, rect.center().y(), rect.width() - 16, 1), tokens.borderStrong);
}

// A 4-pixel track, filled in the inverse colour up to the knob, and a round knob; the slider's
// thickness leaves room around the knob for its focus ring.
void paintSlider(QPainter *painter, const QStyleOptionSlider *slider, const QRect &handle, const QuorvelPalette &tokens)
{
    const Pen scope(painter, slider);
    const bool horizontal = slider->orientation == Qt::Horizontal;
    const QRectF whole = slider->rect;
    const qreal thickness = 4;
    // Half of 24 minus 18, so 3 pixels. With a 24-pixel handle at the very start, the knob spans 3
    // to 21, and the track begins right at its outer edge.
    const qreal margin = (QuorvelStyle::sliderThickness - QuorvelStyle::sliderKnob) / 2.0;
    // The handle rectangle supplies only the position along the slider; across it, the knob is
    // centred on the whole control so that it sits on the track.
    const QPointF knob = horizontal ? QPointF(QRectF(handle).center().x(), whole.center().y())
                                    : QPointF(whole.center().x(), QRectF(handle).center().y());
    QRectF track;
    QRectF filled;
    if (horizontal) {
        track = QRectF(whole.left() + margin, knob.y() - thickness / 2, whole.width() - 2 * margin, thickness);
        // When a horizontal slider is upside down, its minimum is on the right, so the filled part
        // runs from the knob to the right end.
        filled = slider->upsideDown ? QRectF(knob.x(), track.top(), track.right() - knob.x(), thickness)
                                    : QRectF(track.left(), track.top(), knob.x() - track.left(), thickness);
    } else {
        track = QRectF(knob.x() - thickness / 2, whole.top() + margin, thickness, whole.height() - 2 * margin);
        filled = slider->upsideDown ? QRectF(track.left(), track.top(), thickness, knob.y() - track.top())
                                    : QRectF(track.left(), knob.y(), thickness, track.bottom() - knob.y());
    }
    painter->fillPath(ContinuousShape::capsule(track), tokens.borderControl);
    // The filled length can be zero or negative when the knob's centre is at or beyond the end of
    // the track, and then there is nothing to fill.
    if (filled.width() > 0 && filled.height() > 0)
        painter->fillPath(ContinuousShape::capsule(filled), tokens.backgroundInverse);

    const qreal diameter = QuorvelStyle::sliderKnob - 1;
    QRectF circle(0, 0, diameter, diameter);
    circle.moveCenter(knob);
    // The active part is checked too, so pressing the groove does not darken the knob.
    const bool pressed
        = (slider->state & QStyle::State_Sunken) && (slider->activeSubControls & QStyle::SC_SliderHandle);
    // A round edge is all curve: a little over a pixel keeps it as strong as a straight one.
    painter->setPen(QPen(tokens.borderControl, 1.5));
    painter->setBrush(pressed ? tokens.backgroundTertiary : tokens.backgroundPrimary);
    painter->drawEllipse(circle);
    // The ring needs the keyboard-focus flag as well as focus. It is 17 + 4.5 = 21.5 pixels
    // across, or 23 with its pen, which just fits the 24-pixel thickness; a larger knob or offset
    // would be clipped.
    if (focused(slider) && (slider->state & QStyle::State_KeyboardFocusChange)) {
        painter->setPen(QPen(tokens.textPrimary, 1.5));
        painter->setBrush(Qt::NoBrush);
        painter->drawEllipse(circle.adjusted(-2.25, -2.25, 2.25, 2.25));
    }
}

// A thin capsule that widens under the pointer and darkens while dragged; no arrows, no track.
void paintScrollThumb(
    QPainter *painter, const QStyleOptionSlider *bar, const QRect &thumb, const QuorvelPalette &tokens)
{
    // With nothing to scroll, no thumb is drawn and the bar stays blank.
    if (bar->maximum == bar->minimum || thumb.isEmpty())
        return;
    const Pen scope(painter, bar);
    // Hover and press flags apply to the whole bar; requiring the thumb to be the active part
    // keeps it unchanged while the pointer is over the page areas.
    const bool onThumb = bar->activeSubControls & QStyle::SC_ScrollBarSlider;
    const bool dragged = onThumb && (bar->state & QStyle::State_Sunken);
    const bool hovered = onThumb && (bar->state & QStyle::State_MouseOver);
    const qreal across = dragged || hovered ? 8 : 6;
    QRectF capsule = thumb;
    if (bar->orientation == Qt::Horizontal)
        capsule = QRectF(thumb.left() + 2, thumb.center().y() + 0.5 - across / 2, thumb.width() - 4, across);
    else
        capsule = QRectF(thumb.center().x() + 0.5 - across / 2, thumb.top() + 2, across, thumb.height() - 4);
    // Dragging is tested first, because the pointer is usually over the thumb during a drag and
    // both flags are then true.
    const QColor colour = dragged ? tokens.textSecondary : hovered ? tokens.textTertiary : tokens.borderControl;
    painter->fillPath(ContinuousShape::capsule(capsule), colour);
}

// Splits the bar into the page before the thumb, the thumb, and the page after it, which together
// fill the length without gaps. For length 200, range 0 to 900, page step 100 and position 450,
// the thumb is raised from 20 to 28 pixels and starts at 86, halfway along the 172 left over, with
// 86 pixels on each side.
QRect scrollBarPart(const QStyleOptionSlider *bar, QStyle::SubControl part)
{
    const QRect whole = bar->rect;
    const bool horizontal = bar->orientation == Qt::Horizontal;
    const int length = horizontal ? whole.width() : whole.height();
    // Computed in 64 bits because the distance between two int limits can exceed an int, as can
    // the product of page step and length below.
    const qint64 range = qint64(bar->maximum) - bar->minimum;
    // Without a range the thumb fills the whole length; paintScrollThumb() then draws nothing.
    int thumb = length;
    if (range > 0) {
        thumb = int(qint64(bar->pageStep) * length / (range + bar->pageStep));
        // std::clamp needs its lower bound not to exceed the upper one. On a bar only 20 pixels
        // long the minimum of 28 would break that, so it is cut to the length.
        thumb = std::clamp(thumb, std::min(scrollThumbMinimum, length), length);
    }
    const int start = QStyle::sliderPositionFromValue(
        bar->minimum, bar->maximum, bar->sliderPosition, length - thumb, bar->upsideDown);
    // Each part takes the bar's full thickness, although the capsule drawn inside the thumb is
    // much thinner.
    const auto along = [&](int from, int size) {
        return horizontal ? QRect(whole.left() + from, whole.top(), size, whole.height())
                          : QRect(whole.left(), whole.top() + from, whole.width(), size);
    };
    switch (part) {
    case QStyle::SC_ScrollBarGroove:
        return whole;
    case QStyle::SC_ScrollBarSlider:
        return along(start, thumb);
    case QStyle::SC_ScrollBarSubPage:
        return along(0, start);
    case QStyle::SC_ScrollBarAddPage:
        return along(start + thumb, length - start - thumb);
    default:
        // No arrow buttons: the thumb and the pages take the whole length.
        return {};
    }
}

} // namespace

// The proxy style takes ownership of the Fusion style created here. The theme is not owned: it is
// held in a QPointer, which turns null when the theme is destroyed.
QuorvelStyle::QuorvelStyle(Theme *theme)
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
    , m_theme(theme)
{
}

const QuorvelPalette &QuorvelStyle::tokens(const QWidget *widget) const
{
    // The null test covers both a style built without a theme and one whose theme has since been
    // destroyed.
    return m_theme ? m_theme->paletteWithin(widget) : Theme::paletteFor(widget);
}

void QuorvelStyle::polish(QWidget *widget)
{
    QProxyStyle::polish(widget);
    // The thumb and the knob answer the pointer.
    if (qobject_cast<QScrollBar *>(widget) || qobject_cast<QSlider *>(widget))
        widget->setAttribute(Qt::WA_Hover);
}

void QuorvelStyle::drawPrimitive(
    PrimitiveElement element, const QStyleOption *option, QPainter *painter, const QWidget *widget) const
{
    switch (element) {
    case PE_PanelLineEdit: {
        const auto *frame = qstyleoption_cast<const QStyleOptionFrame *>(option);
        // A zero line width marks a field without a frame; an option of another type is treated
        // the same way. This path returns before Pen is set up, so it is not dimmed.
        if (!frame || frame->lineWidth <= 0) {
            // Frameless fields (a search line, an editable title) show their base and nothing else.
            painter->fillRect(option->rect, option->palette.base());
            return;
        }
        const Pen scope(painter, option);
        // The fill comes from the option's palette and the edge from the theme, so a field given
        // its own base colour keeps it.
        paintField(painter, option->rect, option->palette.base(), tokens(widget), focused(option));
        return;
    }
    case PE_FrameLineEdit: {
        const Pen scope(painter, option);
        paintField(painter, option->rect, Qt::NoBrush, tokens(widget), focused(option));
        return;
    }
    case PE_IndicatorCheckBox:
        paintCheckBox(painter, option, tokens(widget));
        return;
    // This element is only the face of the button. The label is a separate control element, which
    // drawControl() leaves to Fusion.
    case PE_PanelButtonCommand:
        paintPushButton(painter, option, tokens(widget));
        return;
    case PE_PanelMenu:
    case PE_FrameMenu: {
        const QuorvelPalette &colours = tokens(widget);
        painter->save();
        painter->setPen(QPen(colours.borderStrong, 1));
        // PE_FrameMenu gets an empty brush, so that it strokes the border without covering the
        // menu's contents.
        painter->setBrush(element == PE_PanelMenu ? QBrush(colours.backgroundPrimary) : QBrush());
        painter->drawRect(QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5));
        painter->restore();
        return;
    }
    default:
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
}

void QuorvelStyle::drawControl(
    ControlElement element, const QStyleOption *option, QPainter *painter, const QWidget *widget) const
{
    // Only separators are drawn here; other menu items fall through to Fusion at the end.
    if (element == CE_MenuItem) {
        const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
        if (item && item->menuItemType == QStyleOptionMenuItem::Separator) {
            paintSeparator(painter, option->rect, tokens(widget));
            return;
        }
    }
    if (element == CE_MenuBarEmptyArea || element == CE_MenuBarItem) {
        // The strip and its titles take the window's theme: the palette the menu bar inherits is
        // the application's, which a window under another theme, or a change of appearance while
        // it is open, leaves behind.
        if (const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option)) {
            // The option is const, so the palette is changed on a copy. The copy has the full menu
            // item type, since a plain QStyleOption would lose the title and the item's other
            // fields before Fusion draws them.
            QStyleOptionMenuItem themed = *item;
            themed.palette = tokens(widget).toQPalette();
            QProxyStyle::drawControl(element, &themed, painter, widget);
            return;
        }
        // Reached when the option is not a menu item; it needs only the common fields and the
        // palette.
        QStyleOption themed = *option;
        themed.palette = tokens(widget).toQPalette();
        QProxyStyle::drawControl(element, &themed, painter, widget);
        return;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

void QuorvelStyle::drawComplexControl(
    ComplexControl control, const QStyleOptionComplex *option, QPainter *painter, const QWidget *widget) const
{
    // A case returns once it has painted. If the option is not of the expected type, the case
    // breaks out and Fusion draws the control instead.
    switch (control) {
    case CC_ComboBox:
        if (const auto *combo = qstyleoption_cast<const QStyleOptionComboBox *>(option)) {
            const Pen scope(painter, option);
            const QuorvelPalette &colours = tokens(widget);
            paintField(painter, option->rect, option->palette.base(), colours, focused(option));
            // The arrow is drawn only when the caller asks for that part.
            if (combo->subControls & SC_ComboBoxArrow) {
                paintChevron(painter, subControlRect(CC_ComboBox, option, SC_ComboBoxArrow, widget), Qt::DownArrow,
                    colours.textSecondary);
            }
            return;
        }
        break;
    case CC_SpinBox:
        if (const auto *spin = qstyleoption_cast<const QStyleOptionSpinBox *>(option)) {
            const Pen scope(painter, option);
            const QuorvelPalette &colours = tokens(widget);
            if (spin->frame)
                paintField(painter, option->rect, option->palette.base(), colours, focused(option));
            // The face is already painted at this point, so a spin box without buttons still gets
            // its field and only the chevrons are left out.
            if (spin->buttonSymbols == QAbstractSpinBox::NoButtons)
                return;
            for (const auto &[part, up] : { std::pair { SC_SpinBoxUp, true }, std::pair { SC_SpinBoxDown, false } }) {
                const QRect box = subControlRect(CC_SpinBox, option, part, widget);
                // At the end of the range the matching step flag is missing: the chevron then
                // takes the tertiary text colour and pressing it shows no highlight.
                const bool can
                    = spin->stepEnabled & (up ? QAbstractSpinBox::StepUpEnabled : QAbstractSpinBox::StepDownEnabled);
                if ((spin->activeSubControls & part) && (spin->state & State_Sunken) && can)
                    painter->fillRect(box.adjusted(1, 1, -2, -1), colours.backgroundTertiary);
                // Each chevron moves one pixel towards the other, up going down and down going up,
                // so that they read as a pair.
                paintChevron(painter, QRectF(box).translated(0, up ? 1 : -1), up ? Qt::UpArrow : Qt::DownArrow,
                    can ? colours.textSecondary : colours.textTertiary);
            }
            return;
        }
        break;
    case CC_Slider:
        if (const auto *slider = qstyleoption_cast<const QStyleOptionSlider *>(option)) {
            // Fusion gets a copy of the option that asks for tick marks alone, so it does not draw
            // its own groove and handle. The marks come first, which leaves the track and knob on
            // top.
            if (slider->subControls & SC_SliderTickmarks) {
                QStyleOptionSlider ticks = *slider;
                ticks.subControls = SC_SliderTickmarks;
                QProxyStyle::drawComplexControl(control, &ticks, painter, widget);
            }
            paintSlider(painter, slider, subControlRect(CC_Slider, option, SC_SliderHandle, widget), tokens(widget));
            return;
        }
        break;
    case CC_ScrollBar:
        if (const auto *bar = qstyleoption_cast<const QStyleOptionSlider *>(option)) {
            paintScrollThumb(painter, bar, scrollBarPart(bar, SC_ScrollBarSlider), tokens(widget));
            return;
        }
        break;
    default:
        break;
    }
    QProxyStyle::drawComplexControl(control, option, painter, widget);
}

QRect QuorvelStyle::subControlRect(
    ComplexControl control, const QStyleOptionComplex *option, SubControl subControl, const QWidget *widget) const
{
    if (control == CC_ScrollBar) {
        if (const auto *bar = qstyleoption_cast<const QStyleOptionSlider *>(option))
            return visualRect(option->direction, option->rect, scrollBarPart(bar, subControl));
    }
    // Fusion's rectangle is narrowed on the left only, as the buttons take up the other side;
    // sizeFromContents() widens both controls by the same textInset.
    QRect rect = QProxyStyle::subControlRect(control, option, subControl, widget);
    // Text keeps some room from the field's edge.
    if ((control == CC_ComboBox && subControl == SC_ComboBoxEditField)
        || (control == CC_SpinBox && subControl == SC_SpinBoxEditField))
        rect.adjust(textInset, 0, 0, 0);
    return rect;
}

QRect QuorvelStyle::subElementRect(SubElement element, const QStyleOption *option, const QWidget *widget) const
{
    QRect rect = QProxyStyle::subElementRect(element, option, widget);
    // Only framed fields are inset, by 6 pixels on each side. sizeFromContents() adds these 12
    // pixels to the size hint, so the text does not lose room.
    if (element == SE_LineEditContents) {
        const auto *frame = qstyleoption_cast<const QStyleOptionFrame *>(option);
        if (frame && frame->lineWidth > 0)
            rect.adjust(textInset, 0, -textInset, 0);
    }
    return rect;
}

QIcon QuorvelStyle::standardIcon(StandardPixmap icon, const QStyleOption *option, const QWidget *widget) const
{
    // The date field's calendar: its month arrows on the inverse bar, as chevrons in the bar's text
    // colour rather than the icon theme's coloured arrows.
    if ((icon == SP_ArrowLeft || icon == SP_ArrowRight) && qobject_cast<const QCalendarWidget *>(widget)) {
        // The pixmap is sized in device pixels but painted in logical ones: at a ratio of 2 it
        // holds 32 by 32 pixels, while the chevron is still laid out in a 16 by 16 box and stays
        // sharp.
        const qreal ratio = widget->devicePixelRatioF();
        QPixmap pixmap(QSize(16, 16) * ratio);
        pixmap.setDevicePixelRatio(ratio);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        paintChevron(&painter, QRectF(0, 0, 16, 16), icon == SP_ArrowLeft ? Qt::LeftArrow : Qt::RightArrow,
            tokens(widget).textInverse);
        // Painting has to end before the pixmap is copied into the icon, as a pixmap should not be
        // shared while a painter is active on it.
        painter.end();
        return QIcon(pixmap);
    }
    return QProxyStyle::standardIcon(icon, option, widget);
}

QSize QuorvelStyle::sizeFromContents(
    ContentsType type, const QStyleOption *option, const QSize &contents, const QWidget *widget) const
{
    // Fusion's size comes first and is only enlarged. A push button of 60 by 24 becomes 72 by 32,
    // while one already 40 high keeps its height.
    QSize size = QProxyStyle::sizeFromContents(type, option, contents, widget);
    switch (type) {
    case CT_PushButton:
        // Push buttons (message boxes) as roomy as the application's own buttons.
        return QSize(size.width() + 12, std::max(size.height(), pushButtonHeight));
    case CT_LineEdit:
        // The room kept between the edge and the text, on both sides.
        return QSize(size.width() + 2 * textInset, size.height());
    case CT_ComboBox:
    case CT_SpinBox:
        return QSize(size.width() + textInset, size.height());
    default:
        return size;
    }
}

int QuorvelStyle::pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const
{
    // These values must stay in step with the painting code: paintCheckBox() draws up to
    // indicatorEdge, and scrollBarPart() applies the same minimum thumb length.
    switch (metric) {
    case PM_IndicatorWidth:
    case PM_IndicatorHeight:
        return indicatorEdge;
    // Length and thickness are equal, which makes the handle a square with room for the round knob
    // and its focus ring.
    case PM_SliderLength:
    case PM_SliderThickness:
    case PM_SliderControlThickness:
        return sliderThickness;
    case PM_ScrollBarExtent:
        return scrollBarExtent;
    case PM_ScrollBarSliderMin:
        return scrollThumbMinimum;
    default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

} // namespace Quorvel
