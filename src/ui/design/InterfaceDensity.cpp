/*
 * Gives each density its raw text, padding factor and Russian title. Text is turned back into a
 * density by trying the raw value of each listed one, so the list and the switches have to grow
 * together.
 */
#include "ui/design/InterfaceDensity.h"

namespace Quorvel {

// A density left out here cannot be read back from its text.
QList<InterfaceDensity> allInterfaceDensities()
{
    return { InterfaceDensity::compact, InterfaceDensity::comfortable, InterfaceDensity::spacious };
}

QString rawValue(InterfaceDensity density)
{
    switch (density) {
    case InterfaceDensity::compact:
        return QStringLiteral("compact");
    case InterfaceDensity::comfortable:
        return QStringLiteral("comfortable");
    case InterfaceDensity::spacious:
        return QStringLiteral("spacious");
    }
    return {};
}

std::optional<InterfaceDensity> interfaceDensityFromRawValue(QStringView text)
{
    for (const InterfaceDensity density : allInterfaceDensities()) {
        // The comparison is case-sensitive: "compact" matches, "Compact" does not.
        if (rawValue(density) == text)
            return density;
    }
    return std::nullopt;
}

qreal paddingFactor(InterfaceDensity density)
{
    // A padding of 24 becomes 20.16 when compact and 27.84 when spacious.
    switch (density) {
    case InterfaceDensity::compact:
        return 0.84;
    case InterfaceDensity::comfortable:
        return 1.0;
    case InterfaceDensity::spacious:
        return 1.16;
    }
    return 1.0;
}

QString title(InterfaceDensity density)
{
    switch (density) {
    case InterfaceDensity::compact:
        return QStringLiteral("Компактная");
    case InterfaceDensity::comfortable:
        return QStringLiteral("Удобная");
    case InterfaceDensity::spacious:
        return QStringLiteral("Просторная");
    }
    return {};
}

} // namespace Quorvel
