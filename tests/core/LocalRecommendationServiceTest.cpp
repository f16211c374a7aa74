/*
 * Builds small libraries, passes them to LocalRecommendationService::recommendations and checks
 * the cards that come back. The first test walks a table of libraries and counters and compares
 * card ids and their order; the second pins the wording and action of each kind of card; the last
 * shows what changes when the counters argument is left out. The builders give each case a fresh
 * mode or set of counters, and idsOf reduces cards to the ids that identify them.
 */
#include "EditsHarness.h"

#include "core/runtime/LocalRecommendationService.h"
#include "model/BoundedText.h"
#include "model/ModelCodec.h"

#include <gtest/gtest.h>

using namespace Quorvel;
using namespace QuorvelTest;

namespace {

// Lets a table row fill counters inside an initialiser: the callback changes the fields it names,
// and the others stay as default construction left them.
QuorvelLocalInsights counters(const std::function<void(QuorvelLocalInsights &)> &set)
{
    QuorvelLocalInsights insights;
    set(insights);
    return insights;
}

// The index ends each address, so a mode of 25 tabs runs from /0 to /24 with no address repeated.
// A large mode built here therefore brings no duplicates of its own.
WorkMode modeWithTabs(const QString &name, int count, bool archived = false)
{
    QList<BrowserTab> tabs;
    for (int i = 0; i < count; ++i)
        tabs.append(makeTab(QStringLiteral("https://many.example/") + QString::number(i)));
    WorkMode mode = makeMode(name, tabs);
    mode.isArchived = archived;
    return mode;
}

QStringList idsOf(const QList<QuorvelLocalRecommendation> &cards)
{
    QStringList ids;
    for (const QuorvelLocalRecommendation &card : cards)
        ids.append(card.id);
    return ids;
}

} // namespace

TEST(LocalRecommendationService, CardsFromCountersAndTheLibrary)
{
    const WorkMode first = modeWithTabs("Первый", 25);
    const WorkMode second = modeWithTabs("Второй", 25);
    // The card's id carries the mode's own id, so the expected text has to come from the same
    // WorkMode object that goes into the library.
    const QString firstLarge = QStringLiteral("large-mode-") + formatUuid(first.id);
    struct Row {
        const char *name;
        QList<WorkMode> modes;
        QuorvelLocalInsights counters;
        // Expected ids in display order. A trailing * matches by prefix, for modes built inside
        // the row, whose ids the row has no name for.
        QStringList ids;
    };
    const Row rows[] = {
        { "duplicates only", { makeMode("М") }, counters([](QuorvelLocalInsights &i) { i.duplicateTabs = 3; }),
            { "duplicates" } },
        { "duplicates before stale", { makeMode("М") }, counters([](QuorvelLocalInsights &i) {
             // One duplicate against 21 stale tabs: the duplicates card still leads, so the order
             // follows the kind of card and not the size of its counter.
             i.duplicateTabs = 1;
             i.staleTabs = 21;
         }),
            { "duplicates", "stale" } },
        { "19 tabs are not large", { modeWithTabs("М", 19) }, {}, { "healthy" } },
        { "20 tabs are", { modeWithTabs("М", 20), makeMode("Другой") }, {}, { "large-mode-*" } },
        { "an archived mode is ignored", { makeMode("М"), modeWithTabs("Архив", 50, true) }, {}, { "healthy" } },
        { "among equals the first in the list", { first, second }, {}, { firstLarge } },
        { "the most tabs win", { first, modeWithTabs("Больше", 26) }, {}, { "large-mode-*" } },
        { "all three", { first }, counters([](QuorvelLocalInsights &i) {
             // With 25 tabs in the mode as well, all three kinds appear at once and the large mode
             // comes last.
             i.duplicateTabs = 2;
             i.staleTabs = 1;
         }),
            { "duplicates", "stale", firstLarge } },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const QList<QuorvelLocalRecommendation> cards
            = LocalRecommendationService::recommendations(libraryOf(row.modes), row.counters);
        const QStringList ids = idsOf(cards);
        // Stops the test on a length mismatch, because the loop below indexes both lists with one
        // position.
        ASSERT_EQ(ids.size(), row.ids.size()) << ids.join(u',').toStdString();
        for (qsizetype at = 0; at < ids.size(); ++at) {
            // For "large-mode-*", chopped(1) leaves "large-mode-", and the actual id must start
            // with that.
            if (row.ids[at].endsWith(u'*'))
                EXPECT_TRUE(ids[at].startsWith(row.ids[at].chopped(1))) << ids[at].toStdString();
            else
                EXPECT_EQ(ids[at], row.ids[at]);
        }
    }
}

TEST(LocalRecommendationService, TheCardsSayWhatTheyCount)
{
    // 21 is one above the threshold of 20 named in the card, and it also takes the singular noun
    // form in Russian.
    const WorkMode large = modeWithTabs("Большой", 21);
    const QList<QuorvelLocalRecommendation> cards
        = LocalRecommendationService::recommendations(libraryOf({ large }), counters([](QuorvelLocalInsights &i) {
              // These numbers reach the text as given: the tabs of this library are all distinct,
              // so the 3 can't come from counting them. 3 and 21 also need different noun forms,
              // "3 вкладки" and "21 вкладка".
              i.duplicateTabs = 3;
              i.staleTabs = 21;
          }));
    // The checks below index cards 0 to 2, so a shorter list must end the test here.
    ASSERT_EQ(cards.size(), 3);
    EXPECT_EQ(cards[0],
        (QuorvelLocalRecommendation { "duplicates", "square.on.square", "Свернуть дубликаты",
            "3 вкладки повторяются внутри режимов.",
            "Сравнены нормализованные URL без рекламных и tracking-параметров.", QStringLiteral("Убрать дубли"),
            LocalRecommendationAction::removeDuplicates }));
    EXPECT_EQ(cards[1],
        (QuorvelLocalRecommendation { "stale", "clock.arrow.circlepath", "Разобрать забытые вкладки",
            "21 вкладка не использовались больше 30 дней.",
            "Основные, глобальные и защищённые страницы не попадают в эту рекомендацию.",
            QStringLiteral("Перенести на разбор"), LocalRecommendationAction::reviewStaleTabs }));
    EXPECT_EQ(cards[2],
        (QuorvelLocalRecommendation { QStringLiteral("large-mode-") + formatUuid(large.id),
            "rectangle.stack.badge.minus", "Разделить режим «Большой»",
            "21 вкладка сложнее просматривать и восстанавливать как один контекст.",
            "Порог 20 вкладок выбран локально; содержимое страниц не анализируется.", std::nullopt,
            LocalRecommendationAction::none }));
    // Ids are written in capitals, and the card id compared above depends on that form.
    EXPECT_EQ(formatUuid(large.id), formatUuid(large.id).toUpper());
    // A long name is quoted cut, as a card's sentence can hold it.
    const WorkMode imported = modeWithTabs(QString(10'000, QChar(u'я')), 21);
    const QList<QuorvelLocalRecommendation> quoted
        = LocalRecommendationService::recommendations(libraryOf({ imported }), QuorvelLocalInsights {});
    ASSERT_FALSE(quoted.isEmpty());
    EXPECT_EQ(quoted[0].title, "Разделить режим «" + boundedText(imported.name, quotedNameLimit) + "»");
    // A copy must hash like its original, as equal keys have to in a QHash or QSet.
    EXPECT_EQ(qHash(cards[0]), qHash(QuorvelLocalRecommendation(cards[0])));

    const QList<QuorvelLocalRecommendation> healthy
        = LocalRecommendationService::recommendations(libraryOf({ makeMode("М") }), QuorvelLocalInsights {});
    ASSERT_EQ(healthy.size(), 1);
    // The healthy card stands alone and offers nothing to press: its button text is nullopt and
    // its action is none.
    EXPECT_EQ(healthy[0],
        (QuorvelLocalRecommendation { "healthy", "checkmark.seal", "Библиотека в порядке",
            "Дубликатов и давно забытых вкладок сейчас нет.",
            "Проверка выполнена локально по метаданным вашей библиотеки.", std::nullopt,
            LocalRecommendationAction::none }));
}

// Given counters are trusted; without them the library is counted now.
TEST(LocalRecommendationService, CountersAreComputedOnlyWhenNotGiven)
{
    // The two addresses differ just by utm_source, which normalisation drops, so they count as one
    // page. Both tabs were active just now, which keeps the stale card out of the result.
    const PersistedState library = libraryOf({ makeMode("М",
        { makeTab("https://same.example/", TabRole::session, QDateTime::currentDateTimeUtc()),
            makeTab("https://same.example/?utm_source=x", TabRole::session, QDateTime::currentDateTimeUtc()) }) });
    // Default counters are still given counters: the duplicate in the library goes unnoticed and
    // the healthy card is returned.
    EXPECT_EQ(idsOf(LocalRecommendationService::recommendations(library, QuorvelLocalInsights {})),
        QStringList { "healthy" });
    const QList<QuorvelLocalRecommendation> computed = LocalRecommendationService::recommendations(library);
    ASSERT_EQ(idsOf(computed), QStringList { "duplicates" });
    // Two tabs with one address make a count of 1, since the first is kept and just the extra copy
    // is a duplicate.
    EXPECT_EQ(computed[0].detail, QStringLiteral("1 вкладка повторяются внутри режимов."));
}
