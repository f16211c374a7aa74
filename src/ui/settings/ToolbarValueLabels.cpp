#include "ui/settings/ToolbarValueLabels.h"

namespace Quorvel::ToolbarValueLabels {

namespace {

const QString unknown = QStringLiteral("—");

QString wholeNumberWith(double value, const QString &suffix)
{
    const std::optional<qint64> whole = truncatedWholeNumber(value);
    return whole ? QString::number(*whole) + suffix : unknown;
}

} // namespace

SliderScale opacityScale()
{
    return SliderScale(0.65, 1.0, 0.001);
}

SliderScale sizeScale()
{
    return SliderScale(0.85, 1.15, 0.05);
}

SliderScale revealDistanceScale()
{
    return SliderScale(8, 80, 2);
}

SliderScale revealDelayScale()
{
    return SliderScale(0, 0.6, 0.02);
}

SliderScale hideDelayScale()
{
    return SliderScale(0.12, 1.2, 0.02);
}

SliderScale animationDurationScale()
{
    return SliderScale(0.12, 0.7, 0.02);
}

SliderScale travelDistanceScale()
{
    return SliderScale(4, 32, 1);
}

SliderScale springinessScale()
{
    return SliderScale(0, 1, 0.05);
}

QString percent(double value)
{
    return percentLabel(value);
}

QString pixelsFromEdge(double value)
{
    return wholeNumberWith(value, QStringLiteral(" пикс. от нижней границы"));
}

QString pixels(double value)
{
    return wholeNumberWith(value, QStringLiteral(" пикс."));
}

QString seconds(double value)
{
    // Two decimals with a full stop whatever the locale; a value too large for a whole number would
    // print hundreds of digits, so it reads "—" like the other labels.
    if (!truncatedWholeNumber(value))
        return unknown;
    return QString::asprintf("%.2f", value) + QStringLiteral(" с");
}

} // namespace Quorvel::ToolbarValueLabels
