#pragma once

// Contrast as it is painted: WCAG ratios read from the pixels of a rendered picture, not from the
// colours the code meant to use, so that a hairline lost to antialiasing or a fill that covers an
// edge shows up.

#include "ui/design/ColourContrast.h"

#include <QAction>
#include <QImage>
#include <QList>
#include <QMenu>
#include <QRect>
#include <QWidget>

#include <algorithm>

namespace QuorvelTest {

inline QColor pixelAt(const QImage &image, QPoint point)
{
    return image.pixelColor(std::clamp(point.x(), 0, image.width() - 1), std::clamp(point.y(), 0, image.height() - 1));
}

// widget's rectangle in root's coordinates (the picture of root).
inline QRect rectIn(const QWidget *widget, const QWidget *root)
{
    return QRect(widget->mapTo(root, QPoint(0, 0)), widget->size());
}

// The strongest contrast against background of any pixel in area.
inline qreal strongestIn(const QImage &image, const QRect &area, const QColor &background)
{
    qreal strongest = 1;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            strongest = std::max(strongest, Quorvel::ColourContrast::ratio(pixelAt(image, { x, y }), background));
    }
    return strongest;
}

// What tells a control apart at its edge: the strongest pixel of a band a few pixels deep that
// crosses the left edge at mid-height, and of one across the top edge at mid-width; the weaker of
// the two, so that an outline missing on one side counts.
inline qreal edgeContrast(const QImage &image, const QRect &control, const QColor &background, int depth = 3)
{
    const QPoint middle = control.center();
    const qreal left = strongestIn(image, QRect(control.left() - 1, middle.y(), depth + 1, 1), background);
    const qreal top = strongestIn(image, QRect(middle.x(), control.top() - 1, 1, depth + 1), background);
    return std::min(left, top);
}

// The surface a control sits on, a few pixels to its left.
inline QColor besideLeft(const QImage &image, const QRect &control)
{
    return pixelAt(image, { control.left() - 4, control.center().y() });
}

// What sets a menu's entries apart, in a picture that shows the menu with its top-left at origin:
// each separator line, and the check column of each checkable entry that is off (an empty box),
// against the entry's own background.
struct MenuMarks {
    QList<qreal> separators;
    QList<qreal> uncheckedBoxes;
};

inline MenuMarks menuMarks(const QImage &image, QMenu *menu, QPoint origin = {})
{
    const auto background = [&](const QRect &item) { return pixelAt(image, { item.right() - 4, item.top() + 1 }); };
    // The check column runs from just inside the menu's frame to where the first plain entry's
    // text begins.
    QRect plain;
    for (QAction *action : menu->actions()) {
        if (!action->isSeparator() && !action->isCheckable() && action->icon().isNull()) {
            plain = menu->actionGeometry(action).translated(origin);
            break;
        }
    }
    const int columnStart = plain.left() + 3;
    int textStart = columnStart;
    while (textStart < plain.right()
        && strongestIn(image, QRect(textStart, plain.top() + 4, 1, plain.height() - 8), background(plain)) < 1.5)
        ++textStart;

    MenuMarks marks;
    for (QAction *action : menu->actions()) {
        const QRect item = menu->actionGeometry(action).translated(origin);
        if (action->isSeparator()) {
            marks.separators.append(
                strongestIn(image, QRect(item.center().x(), item.top(), 1, item.height()), background(item)));
        } else if (action->isCheckable() && !action->isChecked()) {
            marks.uncheckedBoxes.append(strongestIn(image,
                QRect(columnStart, item.top() + 2, textStart - 2 - columnStart, item.height() - 4), background(item)));
        }
    }
    return marks;
}

} // namespace QuorvelTest
