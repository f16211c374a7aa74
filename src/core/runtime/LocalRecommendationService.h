#pragma once

#include "LocalInsights.h"
#include "LocalRecommendation.h"

#include "model/Records.h"

#include <QList>

#include <optional>

// The home screen's advice cards. Pure functions.
namespace Quorvel::LocalRecommendationService {

// A mode with at least this many tabs is worth splitting.
inline constexpr qsizetype largeModeTabs = 20;
inline constexpr qsizetype maximumCards = 3;

// One to three cards. Given counters are trusted as they are; without them they are computed for
// the library at the system clock's now.
QList<QuorvelLocalRecommendation> recommendations(
    const PersistedState &state, const std::optional<QuorvelLocalInsights> &insights = std::nullopt);

} // namespace Quorvel::LocalRecommendationService
