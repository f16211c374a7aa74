/*
 * Maps the two sizes to their dimensions and to stored text and back.
 */
#include "WidgetFamily.h"

namespace Quorvel {

QSize sizeOf(WidgetFamily family)
{
    return family == WidgetFamily::small ? QSize(170, 170) : QSize(364, 170);
}

QString rawValue(WidgetFamily family)
{
    return family == WidgetFamily::small ? QStringLiteral("small") : QStringLiteral("medium");
}

std::optional<WidgetFamily> widgetFamilyFromRaw(const QString &raw)
{
    if (raw == QLatin1String("small"))
        return WidgetFamily::small;
    if (raw == QLatin1String("medium"))
        return WidgetFamily::medium;
    // Matching is exact and case-sensitive, so "Small" or an empty string ends here.
    return std::nullopt;
}

} // namespace Quorvel
