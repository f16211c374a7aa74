#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

namespace Quorvel {

// How roomy cards and pages are: a factor on the paddings the screens declare.
enum class InterfaceDensity { compact, comfortable, spacious };

QList<InterfaceDensity> allInterfaceDensities();
QString rawValue(InterfaceDensity density);
// Exact case names only; anything else is nothing (callers fall back to comfortable).
std::optional<InterfaceDensity> interfaceDensityFromRawValue(QStringView text);
qreal paddingFactor(InterfaceDensity density);
// The settings picker's wording.
QString title(InterfaceDensity density);

} // namespace Quorvel
