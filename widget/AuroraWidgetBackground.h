#pragma once

#include <QRectF>

class QPainter;

namespace Quorvel::AuroraWidgetBackground {

// The widget's background: a three-colour wash from the top-leading to the bottom-trailing
// corner under a white glow from the bottom-leading corner.
void paint(QPainter &painter, const QRectF &rect);

} // namespace Quorvel::AuroraWidgetBackground
