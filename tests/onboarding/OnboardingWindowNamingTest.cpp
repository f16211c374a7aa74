/*
 * Checks how a captured browser window gets a proposed mode name and symbol. `window` builds a
 * snapshot from domain and title pairs; `suggestedName` is tried on one window at a time, and
 * `windowDrafts` on a whole list, where repeated proposals get numbers. `names` reduces the drafts
 * to their names so that one comparison covers the list and its order.
 */
#include "QStringPrinter.h"

#include "onboarding/OnboardingWindowNaming.h"

#include <gtest/gtest.h>

using namespace Quorvel;

namespace {

ChromeWindowSnapshot window(QList<std::pair<QString, QString>> domainsAndTitles, qint64 activeTabIndex = 1)
{
    // The window ID comes from the number of tabs, so two windows of the same size share an ID;
    // the tests here tell drafts apart by their place in the list.
    ChromeWindowSnapshot snapshot { u"w"_qs + QString::number(domainsAndTitles.size()), activeTabIndex, {} };
    for (const auto &[domain, title] : domainsAndTitles) {
        BrowserTab tab;
        tab.domain = domain;
        tab.title = title;
        tab.url = u"https://"_qs + domain;
        snapshot.tabs.append(tab);
    }
    return snapshot;
}

QStringList names(const QList<OnboardingWindowDraft> &drafts)
{
    QStringList result;
    for (const OnboardingWindowDraft &draft : drafts)
        result.append(draft.modeName);
    return result;
}

} // namespace

TEST(OnboardingWindowNaming, SuggestedNameFromKeywordsThenTitleThenBrowser)
{
    // "e\u0301" is one letter with a combining accent: 40 of them are 80 code units.
    QString accented;
    for (int i = 0; i < 40; ++i)
        accented += u"e\u0301"_qs;

    // The active tab index counts from 1, so index 2 picks the second title. The accented row
    // expects 34 letters of two code units each, hence `left(68)`: a cut by code units at 34 would
    // keep 17 letters.
    const struct {
        const char *name;
        ChromeWindowSnapshot window;
        QString expected;
    } rows[] = {
        { "work tool: the role's title",
            window({ { u"www.youtube.com"_qs, u"Видео"_qs }, { u"github.com"_qs, u"PR"_qs } }),
            u"Аналитик / исследователь"_qs },
        { "reference site", window({ { u"ru.wikipedia.org"_qs, u"Статья"_qs } }), u"Материалы"_qs },
        { "leisure site by title", window({ { u"example.com"_qs, u"REDDIT thread"_qs } }), u"Личное"_qs },
        { "active tab's title", window({ { u"a.example"_qs, u"Первая"_qs }, { u"b.example"_qs, u"Вторая"_qs } }, 2),
            u"Вторая"_qs },
        { "index out of range: the first title", window({ { u"a.example"_qs, u"Первая"_qs } }, 5), u"Первая"_qs },
        { "forty accented letters cut at 34", window({ { u"a.example"_qs, accented } }), accented.left(68) },
        { "untitled tabs", window({ { u"a.example"_qs, QString() }, { u"b.example"_qs, QString() } }),
            u"Окно Firefox"_qs },
        { "no tabs", window({}), u"Пустое окно"_qs },
    };
    for (const auto &row : rows) {
        EXPECT_EQ(OnboardingWindowNaming::suggestedName(row.window, ProfessionalRole::analyst, BrowserKind::firefox),
            row.expected)
            << row.name;
    }
}

TEST(OnboardingWindowNaming, RepeatedProposalsAreNumberedAndSymbolsCycle)
{
    const ChromeWindowSnapshot leisure = window({ { u"maps.google.com"_qs, u"Карта"_qs } });
    const ChromeWindowSnapshot empty = window({});
    // Numbers count equal proposals: the fourth leisure window becomes «Личное 4». The sixth
    // window proposes «Личное 2» from its own title for the first time, so it keeps that text,
    // although the third draft already has it.
    const QList<OnboardingWindowDraft> drafts = OnboardingWindowNaming::windowDrafts(
        { leisure, empty, leisure, empty, leisure, window({ { u"a.example"_qs, u"Личное 2"_qs } }), leisure },
        ProfessionalRole::developer, BrowserKind::chrome);
    // A numbered name is not checked against the other proposals.
    EXPECT_EQ(names(drafts),
        QStringList({ u"Личное"_qs, u"Пустое окно"_qs, u"Личное 2"_qs, u"Пустое окно 2"_qs, u"Личное 3"_qs,
            u"Личное 2"_qs, u"Личное 4"_qs }));
    EXPECT_EQ(drafts[0].symbol, u"briefcase"_qs);
    EXPECT_EQ(drafts[5].symbol, u"square.stack.3d.up"_qs);
    // Index 6 has the symbol of index 0 again, while index 5 still has another one.
    EXPECT_EQ(drafts[6].symbol, u"briefcase"_qs);
    for (const OnboardingWindowDraft &draft : drafts)
        EXPECT_TRUE(draft.isSelected);
    EXPECT_EQ(drafts[2].snapshot, leisure);
}
