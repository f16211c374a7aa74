#pragma once

#include <QSize>
#include <QString>

#include <optional>

namespace Quorvel {

// The two sizes the widget comes in.
enum class WidgetFamily { small, medium };

QSize sizeOf(WidgetFamily family);
// The stored form ("small", "medium") and back; nothing for any other text.
QString rawValue(WidgetFamily family);
std::optional<WidgetFamily> widgetFamilyFromRaw(const QString &raw);

} // namespace Quorvel
