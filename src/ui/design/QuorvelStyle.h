#pragma once

#include <QPointer>
#include <QProxyStyle>

namespace Quorvel {

class Theme;
struct QuorvelPalette;

// Fusion with the stock controls drawn in the theme's tokens, in one place: text fields, combo and
// spin boxes (date-time edits among them), check boxes, sliders, scroll bars, menus and the push
// buttons of message boxes. Whatever tells a control apart from its background (the edge of a
// field or a box, a slider's track and knob, a scroll thumb) is drawn in borderControl, which
// stands at least 3:1 from every background in either appearance. Everything else is Fusion's.
class QuorvelStyle : public QProxyStyle {
    Q_OBJECT

public:
    // Widgets under a window that a theme looks after take that theme's colours; popups that belong
    // to no window (the tray menu) take theme's; with no theme at all, the light palette.
    explicit QuorvelStyle(Theme *theme = nullptr);

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
        const QWidget *widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
        const QWidget *widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
        const QWidget *widget = nullptr) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex *option, SubControl subControl,
        const QWidget *widget = nullptr) const override;
    QRect subElementRect(
        SubElement element, const QStyleOption *option, const QWidget *widget = nullptr) const override;
    QIcon standardIcon(
        StandardPixmap icon, const QStyleOption *option = nullptr, const QWidget *widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &contents,
        const QWidget *widget = nullptr) const override;
    int pixelMetric(
        PixelMetric metric, const QStyleOption *option = nullptr, const QWidget *widget = nullptr) const override;
    void polish(QWidget *widget) override;
    using QProxyStyle::polish;

    // Corner radius of fields and combo boxes; a slider's knob and the thickness around it; the room
    // kept between a field's edge and its text.
    static constexpr qreal fieldRadius = 7;
    static constexpr int sliderKnob = 18;
    static constexpr int sliderThickness = 24;
    static constexpr int textInset = 6;

private:
    const QuorvelPalette &tokens(const QWidget *widget) const;

    QPointer<Theme> m_theme;
};

} // namespace Quorvel
