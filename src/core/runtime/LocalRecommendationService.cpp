/*
 * Turns counters about the library into a short list of advice cards. The counters come from the
 * caller or, without them, from a fresh analysis. Cards are added in a fixed order (duplicates,
 * stale tabs, a large mode), and one saying that all is well appears only when none of these
 * applies. The list is cut to its limit last, so the earlier cards win.
 */
#include "LocalRecommendationService.h"

#include "LocalInsightsService.h"

#include "model/BoundedText.h"
#include "model/ModelCodec.h"
#include "model/RussianText.h"
#include "platform/Clock.h"

namespace Quorvel {

size_t qHash(const QuorvelLocalRecommendation &value, size_t seed)
{
    // Presence is hashed apart from the text, so a missing button title and an empty one can hash
    // differently, as they also compare unequal.
    return qHashMulti(seed, value.id, value.symbol, value.title, value.detail, value.explanation,
        value.actionTitle.has_value(), value.actionTitle.value_or(QString()), int(value.action));
}

namespace LocalRecommendationService {

namespace {

// The first of the non-archived modes with the most tabs, when it has enough to be worth splitting.
const WorkMode *largestMode(const PersistedState &state)
{
    const WorkMode *largest = nullptr;
    for (const WorkMode &mode : state.modes) {
        if (mode.isArchived || mode.tabs.size() < largeModeTabs)
            continue;
        // The strict comparison keeps the earlier mode on a tie: with 25, 30 and 30 tabs the
        // second is chosen. The pointer leads into the given state and is valid only as long as
        // that is.
        if (!largest || mode.tabs.size() > largest->tabs.size())
            largest = &mode;
    }
    return largest;
}

} // namespace

QList<QuorvelLocalRecommendation> recommendations(
    const PersistedState &state, const std::optional<QuorvelLocalInsights> &insights)
{
    // Counters passed in spare a second analysis and keep the result independent of the system
    // clock.
    const QuorvelLocalInsights counters
        = insights ? *insights : LocalInsightsService::analyze(state, Clock::system().now());
    QList<QuorvelLocalRecommendation> cards;
    if (counters.duplicateTabs >= 1) {
        cards.append(
            { QStringLiteral("duplicates"), QStringLiteral("square.on.square"), QStringLiteral("Свернуть дубликаты"),
                RussianText::tabs(counters.duplicateTabs) + QStringLiteral(" повторяются внутри режимов."),
                QStringLiteral("Сравнены нормализованные URL без рекламных и tracking-параметров."),
                QStringLiteral("Убрать дубли"), LocalRecommendationAction::removeDuplicates });
    }
    if (counters.staleTabs >= 1) {
        cards.append({ QStringLiteral("stale"), QStringLiteral("clock.arrow.circlepath"),
            QStringLiteral("Разобрать забытые вкладки"),
            RussianText::tabs(counters.staleTabs) + QStringLiteral(" не использовались больше 30 дней."),
            QStringLiteral("Основные, глобальные и защищённые страницы не попадают в эту рекомендацию."),
            QStringLiteral("Перенести на разбор"), LocalRecommendationAction::reviewStaleTabs });
    }
    if (const WorkMode *large = largestMode(state)) {
        // The mode's id is part of the card's id, so advice about another mode is a different
        // card. The name is bounded to keep a long one from filling the title.
        cards.append(
            { QStringLiteral("large-mode-") + formatUuid(large->id), QStringLiteral("rectangle.stack.badge.minus"),
                QStringLiteral("Разделить режим «") + boundedText(large->name, quotedNameLimit) + u'»',
                RussianText::tabs(large->tabs.size())
                    + QStringLiteral(" сложнее просматривать и восстанавливать как один контекст."),
                QStringLiteral("Порог 20 вкладок выбран локально; содержимое страниц не анализируется."), std::nullopt,
                LocalRecommendationAction::none });
    }
    if (cards.isEmpty()) {
        cards.append({ QStringLiteral("healthy"), QStringLiteral("checkmark.seal"),
            QStringLiteral("Библиотека в порядке"), QStringLiteral("Дубликатов и давно забытых вкладок сейчас нет."),
            QStringLiteral("Проверка выполнена локально по метаданным вашей библиотеки."), std::nullopt,
            LocalRecommendationAction::none });
    }
    if (cards.size() > maximumCards)
        cards.resize(maximumCards);
    return cards;
}

} // namespace LocalRecommendationService

} // namespace Quorvel
