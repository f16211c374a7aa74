/*
 * Lists the destinations and converts them to and from text through the enumCases table, with home
 * for unknown text.
 */
#include "ui/shell/Destinations.h"

namespace Quorvel {

QList<AppDestination> allDestinations()
{
    QList<AppDestination> all;
    for (const EnumCase<AppDestination> &each : enumCases<AppDestination>())
        all.append(each.value);
    return all;
}

QString rawValue(AppDestination destination)
{
    // The value is the index, so the table must follow the enumerators' order from zero.
    return enumCases<AppDestination>()[size_t(destination)].text.toString();
}

AppDestination destinationFromRawValue(QStringView text)
{
    for (const EnumCase<AppDestination> &each : enumCases<AppDestination>()) {
        if (text == each.text)
            return each.value;
    }
    return AppDestination::home;
}

} // namespace Quorvel
