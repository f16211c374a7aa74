#pragma once

#include "ui/PreferenceBinding.h"

#include <QString>

namespace Quorvel::ToolbarValueLabels {

// The toolbar sliders' ranges and steps. Opacity moves on a 0.001 grid, as good as continuous.
SliderScale opacityScale();
SliderScale sizeScale();
SliderScale revealDistanceScale();
SliderScale revealDelayScale();
SliderScale hideDelayScale();
SliderScale animationDurationScale();
SliderScale travelDistanceScale();
SliderScale springinessScale();

// A stored value in words, from the value as stored (never clamped). Numbers are written the same
// in every locale; a value with no whole number (beyond the 64-bit range) reads "—".
QString percent(double value); // "96%"
QString pixelsFromEdge(double value); // "30 пикс. от нижней границы"
QString pixels(double value); // "14 пикс."
QString seconds(double value); // "0.42 с"

} // namespace Quorvel::ToolbarValueLabels
