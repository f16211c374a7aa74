#pragma once

#include "WidgetFamily.h"

#include <QPoint>
#include <QRect>
#include <QString>

#include <optional>

namespace Quorvel {

// The widget's size and position, in a file of its own ($XDG_CONFIG_HOME/Quorvel/QuorvelWidget.conf)
// so that the application's preferences keep their one writer.
class WidgetPlacement {
public:
    explicit WidgetPlacement(QString filePath);

    static QString defaultFilePath();

    WidgetFamily family() const;
    std::optional<QPoint> position() const;
    void setFamily(WidgetFamily family);
    void setPosition(const QPoint &position);
    // The user was told that this session leaves the widget's place to the compositor.
    bool placeNoticeGiven() const;
    void setPlaceNoticeGiven();

    // The frame moved just enough to lie inside area; a frame larger than area keeps its top left
    // corner in it.
    static QRect keptInside(const QRect &frame, const QRect &area);
    // The frame at a new size, growing or shrinking away from the edges of area it lies nearest to,
    // so that it keeps its distance from them; then kept inside area.
    static QRect resized(const QRect &frame, const QSize &size, const QRect &area);

private:
    QString m_filePath;
};

} // namespace Quorvel
