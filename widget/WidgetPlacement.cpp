/*
 * Keeps the widget's settings in an INI file and computes where its frame may lie. Each getter and
 * setter goes through a QSettings of its own, so the class holds no value between calls. The
 * geometry functions are static and touch no file.
 */
#include "WidgetPlacement.h"

#include "platform/XdgPaths.h"

#include <QSettings>

namespace Quorvel {

namespace {
const QString familyKey = QStringLiteral("family");
const QString positionKey = QStringLiteral("position");
const QString placeNoticeKey = QStringLiteral("placeNoticeGiven");
} // namespace

WidgetPlacement::WidgetPlacement(QString filePath)
    : m_filePath(std::move(filePath))
{
}

QString WidgetPlacement::defaultFilePath()
{
    return XdgPaths::configHome() + QStringLiteral("/Quorvel/QuorvelWidget.conf");
}

WidgetFamily WidgetPlacement::family() const
{
    const QSettings settings(m_filePath, QSettings::IniFormat);
    // A missing key reads as empty text, which like any unknown text gives the small size.
    return widgetFamilyFromRaw(settings.value(familyKey).toString()).value_or(WidgetFamily::small);
}

std::optional<QPoint> WidgetPlacement::position() const
{
    const QSettings settings(m_filePath, QSettings::IniFormat);
    // A missing key gives an invalid variant, which fails the type test too.
    const QVariant value = settings.value(positionKey);
    // Anything but a stored point (a hand-edited line, say) leaves the placement to the default.
    if (value.typeId() != QMetaType::QPoint)
        return std::nullopt;
    return value.toPoint();
}

void WidgetPlacement::setFamily(WidgetFamily family)
{
    QSettings settings(m_filePath, QSettings::IniFormat);
    settings.setValue(familyKey, rawValue(family));
    settings.sync();
}

bool WidgetPlacement::placeNoticeGiven() const
{
    const QSettings settings(m_filePath, QSettings::IniFormat);
    return settings.value(placeNoticeKey).toBool();
}

void WidgetPlacement::setPlaceNoticeGiven()
{
    QSettings settings(m_filePath, QSettings::IniFormat);
    settings.setValue(placeNoticeKey, true);
    settings.sync();
}

void WidgetPlacement::setPosition(const QPoint &position)
{
    QSettings settings(m_filePath, QSettings::IniFormat);
    settings.setValue(positionKey, position);
    settings.sync();
}

QRect WidgetPlacement::keptInside(const QRect &frame, const QRect &area)
{
    // Right and bottom go first so that left and top win: 120 wide in an area from 0 to 99, the
    // frame moves to -20, then to 0.
    QRect result = frame;
    if (result.right() > area.right())
        result.moveRight(area.right());
    if (result.bottom() > area.bottom())
        result.moveBottom(area.bottom());
    if (result.left() < area.left())
        result.moveLeft(area.left());
    if (result.top() < area.top())
        result.moveTop(area.top());
    return result;
}

QRect WidgetPlacement::resized(const QRect &frame, const QSize &size, const QRect &area)
{
    // In an area 1920 wide from 0, a frame 170 wide at x 1726 has its right edge at 1895; widened
    // to 364 it moves to x 1532 and keeps its inset of 24.
    QRect result(frame.topLeft(), size);
    // A widget in the right (lower) half of the screen belongs to that edge: it keeps its inset there.
    if (frame.center().x() > area.center().x())
        result.moveRight(frame.right());
    if (frame.center().y() > area.center().y())
        result.moveBottom(frame.bottom());
    return keptInside(result, area);
}

} // namespace Quorvel
