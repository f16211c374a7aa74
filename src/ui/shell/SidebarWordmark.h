#pragma once

#include <QtGlobal>

class QColor;
class QFont;
class QPainter;

namespace Quorvel {

// The sidebar's background and the wordmark at its top, as the screens without a working sidebar
// (loading, a closed library) paint them. Returns the wordmark's height.
qreal paintSidebarWordmark(
    QPainter &painter, const QFont &base, qreal height, const QColor &background, const QColor &text);

} // namespace Quorvel
