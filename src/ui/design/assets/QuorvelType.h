#pragma once

#include <QFont>

namespace Quorvel::QuorvelType {

// The application's sans face at size logical pixels. Semibold and heavier take Geist SemiBold,
// medium takes Geist Medium, anything lighter Geist Regular; the font asks for exactly the weight
// of the face it lands on, so Qt never thickens a face to fake a heavier one.
QFont sans(qreal size, QFont::Weight weight);

// The weight of the face sans() picks for a requested weight.
QFont::Weight faceWeight(QFont::Weight weight);

// The desktop's own interface font (the family Qt's platform theme names, as the application
// font is) at size logical pixels and weight, for the places that follow the system's typeface
// rather than the application's: button labels, the toolbar's mode buttons and the desktop widget.
QFont system(qreal size, QFont::Weight weight);

// Geist Mono Regular, the one monospaced face.
QFont mono(qreal size);

} // namespace Quorvel::QuorvelType
