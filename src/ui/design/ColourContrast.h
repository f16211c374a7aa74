#pragma once

#include <QColor>

namespace Quorvel::ColourContrast {

// The relative luminance of a colour as it is shown (opaque sRGB), 0 for black to 1 for white.
qreal luminance(const QColor &colour);

// How far apart two colours read, from 1 (the same) to 21 (black on white), whichever comes first.
qreal ratio(const QColor &a, const QColor &b);

// The colour itself when it stands at least minimum from background; otherwise the colour moved
// towards `towards` just far enough that it does (or `towards` itself when even that falls short).
// Keeps a colour's own hue wherever the background allows.
QColor standingOut(const QColor &colour, const QColor &towards, const QColor &background, qreal minimum);

} // namespace Quorvel::ColourContrast
