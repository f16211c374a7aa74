/*
 * Defines the colour sets for the light, dark and aurora looks, each built once on first request
 * and then shared by reference. toQPalette() spreads the same values over Qt's palette roles, so
 * that stock widgets and painted ones agree.
 */
#include "ui/design/QuorvelPalette.h"

namespace Quorvel {

namespace {

// fromRgb() ignores any alpha in the number and yields an opaque colour, so the opacity is set
// separately.
QColor hex(QRgb rgb, qreal opacity = 1.0)
{
    QColor colour = QColor::fromRgb(rgb);
    colour.setAlphaF(float(opacity));
    return colour;
}

// The palettes copy these constants when first built, so that first request has to come after this
// file's static initialisation.
const QColor white = hex(0xFFFFFF);
const QColor black = hex(0x000000);
const QColor nearBlack = hex(0x0D0D0D);

} // namespace

const QuorvelPalette &QuorvelPalette::light()
{
    // The values are matched to the struct's fields by position alone. A field added, removed or
    // moved there needs the same change in all three palettes, or colours slide silently into the
    // wrong role.
    static const QuorvelPalette palette { hex(0xFFFFFF), hex(0xF7F7F5), hex(0xEFEFED), nearBlack, nearBlack,
        hex(0x5D5D58), hex(0x73736D), white, hex(0xE5E5E1), hex(0xCFCFC9), hex(0x000000, 0.40), hex(0x8A8A84),
        hex(0xC8281E), hex(0x1E8A3C) };
    return palette;
}

const QuorvelPalette &QuorvelPalette::dark()
{
    static const QuorvelPalette palette { nearBlack, hex(0x171717), hex(0x222222), hex(0xF5F5F2), hex(0xF5F5F2),
        hex(0xB0B0AA), hex(0x858580), nearBlack, hex(0x292927), hex(0x41413D), hex(0x000000, 0.70), hex(0x6E6E69),
        hex(0xFF6B60), hex(0x4CC970) };
    return palette;
}

const QuorvelPalette &QuorvelPalette::aurora()
{
    // The three text levels share one colour here, so disabled text from toQPalette() looks the
    // same as enabled text.
    static const QuorvelPalette palette { hex(0xFFFFFF, 0.82), hex(0xFFFFFF, 0.22), hex(0xFFFFFF, 0.42), nearBlack,
        nearBlack, nearBlack, nearBlack, white, hex(0xFFFFFF, 0.48), hex(0x0D0D0D, 0.25), hex(0x000000, 0.36),
        hex(0x0D0D0D, 0.55), hex(0xB3241B), hex(0x17803A) };
    return palette;
}

QPalette QuorvelPalette::toQPalette() const
{
    QPalette palette;
    for (const QPalette::ColorGroup group : { QPalette::Active, QPalette::Inactive, QPalette::Disabled }) {
        const bool disabled = group == QPalette::Disabled;
        // The disabled group differs from the other two only in WindowText, Text and ButtonText.
        const QColor &text = disabled ? textTertiary : textPrimary;
        palette.setColor(group, QPalette::Window, backgroundPrimary);
        palette.setColor(group, QPalette::WindowText, text);
        palette.setColor(group, QPalette::Base, backgroundPrimary);
        palette.setColor(group, QPalette::AlternateBase, backgroundSecondary);
        palette.setColor(group, QPalette::Text, text);
        palette.setColor(group, QPalette::PlaceholderText, textTertiary);
        palette.setColor(group, QPalette::Button, backgroundSecondary);
        palette.setColor(group, QPalette::ButtonText, text);
        palette.setColor(group, QPalette::BrightText, textInverse);
        palette.setColor(group, QPalette::Highlight, backgroundInverse);
        palette.setColor(group, QPalette::HighlightedText, textInverse);
        palette.setColor(group, QPalette::ToolTipBase, backgroundInverse);
        palette.setColor(group, QPalette::ToolTipText, textInverse);
        palette.setColor(group, QPalette::Light, backgroundPrimary);
        palette.setColor(group, QPalette::Midlight, borderPrimary);
        palette.setColor(group, QPalette::Mid, borderStrong);
        palette.setColor(group, QPalette::Dark, borderStrong);
        palette.setColor(group, QPalette::Shadow, overlay);
        palette.setColor(group, QPalette::Link, textPrimary);
        palette.setColor(group, QPalette::LinkVisited, textSecondary);
    }
    return palette;
}

QColor TileColours::fill()
{
    return white;
}

QColor TileColours::outline()
{
    return hex(0x000000, 0.08);
}

} // namespace Quorvel
