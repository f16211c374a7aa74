// Texts a library brings from a file are cut where it is taken in: names to what an edit keeps,
// goals to their field, tab titles to what a browser gives; addresses never.

#include "model/LibraryTextBounds.h"

#include <gtest/gtest.h>

using namespace Quorvel;
using namespace Qt::StringLiterals;

namespace {

BrowserTab tabTitled(const QString &title, const QString &url = u"https://example.com/"_s)
{
    BrowserTab tab;
    tab.id = QUuid::createUuid();
    tab.title = title;
    tab.url = url;
    return tab;
}

} // namespace

TEST(LibraryTextBounds, EachTextIsCutToItsOwnLimitAndCounted)
{
    // A smiling face is two UTF-16 units: one that would straddle the limit goes whole.
    const QString face = u"😀"_s;
    const struct {
        const char *name;
        QString text;
        qsizetype limit;
        QString kept;
    } rows[] = {
        { "at the limit", QString(200, u'я'), 200, QString(200, u'я') },
        { "one past it", QString(201, u'я'), 200, QString(200, u'я') },
        { "a pair across the limit", QString(199, u'я') + face, 200, QString(199, u'я') },
        { "ten megabytes", QString(5 << 20, u'я'), 200, QString(200, u'я') },
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const bool cuts = row.kept != row.text;
        WorkMode mode;
        mode.name = row.text;
        EXPECT_EQ(boundModeTexts(mode), cuts ? 1 : 0);
        EXPECT_EQ(mode.name, row.kept);

        // The same text as a goal and a title is held to theirs.
        WorkMode other;
        other.sessionGoal = row.text;
        other.tabs = { tabTitled(row.text) };
        boundModeTexts(other);
        EXPECT_EQ(other.sessionGoal, row.text.size() > modeGoalLimit ? limitedText(row.text, modeGoalLimit) : row.text);
        EXPECT_EQ(other.tabs.front().title,
            row.text.size() > tabTitleLimit ? limitedText(row.text, tabTitleLimit) : row.text);
    }
}

TEST(LibraryTextBounds, EveryTabOfTheLibraryIsBoundedAndNoAddressIsCut)
{
    const QString longTitle(tabTitleLimit + 1, u'ж');
    const QString longAddress = u"https://example.com/"_s + QString(100'000, u'a');
    PersistedState library;
    WorkMode mode;
    mode.name = QString(modeNameLimit + 5, u'н');
    mode.sessionGoal = u"Закончить черновик"_s;
    mode.tabs = { tabTitled(longTitle, longAddress), tabTitled(u"Почта"_s) };
    library.modes = { mode };
    Snapshot snapshot;
    snapshot.tabs = { tabTitled(longTitle) };
    library.snapshots = { snapshot };
    library.inbox = { tabTitled(longTitle) };
    library.recentlyClosedTabs = { tabTitled(longTitle), tabTitled(u"Новости"_s) };

    EXPECT_EQ(boundLibraryTexts(library), 5);
    const WorkMode &bounded = library.modes.front();
    EXPECT_EQ(bounded.name.size(), modeNameLimit);
    EXPECT_EQ(bounded.sessionGoal, u"Закончить черновик"_s);
    EXPECT_EQ(bounded.tabs[0].title.size(), tabTitleLimit);
    EXPECT_EQ(bounded.tabs[0].url, longAddress);
    EXPECT_EQ(bounded.tabs[1].title, u"Почта"_s);
    EXPECT_EQ(library.snapshots.front().tabs.front().title.size(), tabTitleLimit);
    EXPECT_EQ(library.inbox.front().title.size(), tabTitleLimit);
    EXPECT_EQ(library.recentlyClosedTabs.front().title.size(), tabTitleLimit);
    EXPECT_EQ(library.recentlyClosedTabs.back().title, u"Новости"_s);

    // A library read again after its save has nothing left to cut.
    EXPECT_EQ(boundLibraryTexts(library), 0);
}

TEST(LibraryTextBounds, TheNoticeSaysHowManyAfterWhatElseIsTold)
{
    EXPECT_EQ(withTextsCutNotice(u"Импортирован режим «Работа»"_s, 0), u"Импортирован режим «Работа»"_s);
    EXPECT_EQ(withTextsCutNotice(QString(), 0), QString());
    EXPECT_EQ(withTextsCutNotice(QString(), 1), u"Слишком длинные тексты сокращены: 1 текст"_s);
    EXPECT_EQ(withTextsCutNotice(u"Библиотека восстановлена из a.quorvelbackup"_s, 3),
        u"Библиотека восстановлена из a.quorvelbackup · Слишком длинные тексты сокращены: 3 текста"_s);
}
