#pragma once

#include <QColor>
#include <QPalette>

namespace Quorvel {

// The colour tokens every screen draws with. Nothing outside this file spells a colour.
struct QuorvelPalette {
    QColor backgroundPrimary;
    QColor backgroundSecondary;
    QColor backgroundTertiary;
    QColor backgroundInverse;
    QColor textPrimary;
    QColor textSecondary;
    QColor textTertiary;
    QColor textInverse;
    QColor borderPrimary;
    QColor borderStrong;
    QColor overlay;
    // The edge of a control (a field, a box, a switch, a slider, a scroll thumb): it stands at least
    // 3:1 from each of the three backgrounds, so an empty control never reads as a bare label.
    QColor borderControl;
    // Status colours: a failure text, a ready mark.
    QColor red;
    QColor green;

    static const QuorvelPalette &light();
    static const QuorvelPalette &dark();
    // Over the aurora gradient: translucent white fills and near-black text in either appearance.
    static const QuorvelPalette &aurora();

    // The same roles for stock widgets (Fusion), so they match the painted components.
    QPalette toQPalette() const;
};

// The brand-logo tile is white in every appearance, with a faint dark edge.
namespace TileColours {
QColor fill();
QColor outline();
} // namespace TileColours

} // namespace Quorvel
