/*
 * Checks two ways of shortening text: boundedText ends a cut text in an ellipsis that counts
 * towards the limit, while limitedText just stops.
 */
#include "model/BoundedText.h"

#include <gtest/gtest.h>

using namespace Quorvel;
using namespace Qt::StringLiterals;

namespace {

struct Cut {
    const char *name;
    QString text;
    // Counted in UTF-16 units, not visible characters. With 4, boundedText has 3 left for text:
    // "ab" plus a two-unit emoji needs 4, so it gives "ab…", while limitedText keeps the emoji.
    qsizetype maxChars;
    QString bounded;
    QString limited;
};

} // namespace

TEST(BoundedText, CutsOnlyWhatIsTooLongAndNeverInsideAGrapheme)
{
    // After "a" the flag would end at unit 5, past a limit of 4, so both functions drop it whole.
    const QString flag = u"\U0001F1F7\U0001F1FA"_s; // two regional indicators, four units
    const QString accented = u"e\u0301"_s; // a base and a combining mark
    const Cut cuts[] = {
        { "short text stays whole", u"Работа"_s, 6, u"Работа"_s, u"Работа"_s },
        { "empty stays empty", QString(), 3, QString(), QString() },
        { "long text ends in the mark", u"Исследование"_s, 5, u"Иссл…"_s, u"Иссле"_s },
        { "surrogate pair is not split", u"ab\U0001F600cd"_s, 4, u"ab…"_s, u"ab\U0001F600"_s },
        { "flag is not split", u"a"_s + flag + u"b"_s, 4, u"a…"_s, u"a"_s },
        { "combining mark stays with its base", u"ab"_s + accented + u"z"_s, 4, u"ab…"_s, u"ab"_s + accented },
        { "one grapheme longer than the room is cut, pairs kept", u"a"_s + QString(20, QChar(0x0301)), 5,
            u"a\u0301\u0301\u0301…"_s, u"a"_s + QString(4, QChar(0x0301)) },
    };
    for (const Cut &cut : cuts) {
        SCOPED_TRACE(cut.name);
        EXPECT_EQ(boundedText(cut.text, cut.maxChars), cut.bounded);
        EXPECT_EQ(limitedText(cut.text, cut.maxChars), cut.limited);
        EXPECT_LE(boundedText(cut.text, cut.maxChars).size(), cut.maxChars);
    }
}

TEST(BoundedText, AHugeNameBecomesTheDefaultBound)
{
    const QString huge(10'000'000, QChar(u'ж'));
    const QString shown = boundedText(huge);
    EXPECT_EQ(shown.size(), shownTextLimit);
    EXPECT_TRUE(shown.endsWith(QChar(0x2026)));
    // No ellipsis here: all modeNameLimit units are the name's own.
    EXPECT_EQ(limitedText(huge, modeNameLimit), QString(modeNameLimit, QChar(u'ж')));
}
