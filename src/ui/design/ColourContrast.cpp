#include "ui/design/ColourContrast.h"

#include <algorithm>
#include <cmath>

namespace Quorvel::ColourContrast {

namespace {

qreal linear(qreal channel)
{
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

// In whole 8-bit steps, as the colour will be painted, so the ratio holds for the painted pixel.
QColor mixed(const QColor &from, const QColor &to, qreal amount)
{
    const auto channel = [amount](int a, int b) { return qRound(a + (b - a) * amount); };
    return QColor(channel(from.red(), to.red()), channel(from.green(), to.green()), channel(from.blue(), to.blue()));
}

} // namespace

qreal luminance(const QColor &colour)
{
    const QColor rgb = colour.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) + 0.0722 * linear(rgb.blueF());
}

qreal ratio(const QColor &a, const QColor &b)
{
    const qreal x = luminance(a);
    const qreal y = luminance(b);
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

QColor standingOut(const QColor &colour, const QColor &towards, const QColor &background, qreal minimum)
{
    if (ratio(colour, background) >= minimum)
        return colour;
    // Twenty steps are finer than the eye tells apart on a 1-pixel edge.
    for (int step = 1; step <= 20; ++step) {
        const QColor candidate = mixed(colour, towards, step / 20.0);
        if (ratio(candidate, background) >= minimum)
            return candidate;
    }
    return towards;
}

} // namespace Quorvel::ColourContrast
