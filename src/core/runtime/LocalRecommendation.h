#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace Quorvel {

struct PersistedState;

// What a recommendation card's button does on the home screen.
enum class LocalRecommendationAction { removeDuplicates, reviewStaleTabs, none };

// One advice card about the library, identified by its id.
struct QuorvelLocalRecommendation {
    QString id;
    QString symbol;
    QString title;
    QString detail;
    QString explanation;
    std::optional<QString> actionTitle; // nothing: no button
    LocalRecommendationAction action = LocalRecommendationAction::none;

    bool operator==(const QuorvelLocalRecommendation &) const = default;
};

size_t qHash(const QuorvelLocalRecommendation &value, size_t seed = 0);

} // namespace Quorvel
