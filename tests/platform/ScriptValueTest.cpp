/*
 * Exercises a parser that turns reply text into a tree of values, and the reading of that tree.
 * Parsing yields an optional, empty for malformed text; a parsed list hands out its items by
 * position, and each value is then coerced to text, integer or boolean, again as an optional. The
 * last test goes the other way, from built values to notation and back.
 */
#include "platform/ScriptValue.h"

#include <gtest/gtest.h>

using Quorvel::ScriptValue;

namespace {

TEST(ScriptValueTest, ReadsNestedReplies)
{
    const auto value = ScriptValue::parse(
        uR"( {"7", 2, {{"101", "Почта \"Входящие\"", "https://mail.example.com/"}, {"102", "", "C:\\path"}}, missing value, true, -3, 1.5} )");
    ASSERT_TRUE(value);
    // The missing value still takes up a place, so seven items are counted although item 4 reads
    // as null.
    ASSERT_EQ(value->count(), 7);
    EXPECT_EQ(value->item(1)->toText(), QStringLiteral("7"));
    EXPECT_EQ(value->item(2)->toInt32(), 2);
    const ScriptValue *rows = value->item(3);
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->count(), 2);
    EXPECT_EQ(rows->item(1)->item(2)->toText(), QStringLiteral("Почта \"Входящие\""));
    EXPECT_EQ(rows->item(2)->item(3)->toText(), QStringLiteral("C:\\path"));
    // A missing value reads as an absent item, the way an unreadable item does.
    EXPECT_EQ(value->item(4), nullptr);
    EXPECT_EQ(value->item(5)->toBoolean(), true);
    EXPECT_EQ(value->item(6)->toInt32(), -3);
    EXPECT_EQ(value->item(7)->type(), ScriptValue::Type::real);
    // Positions start at 1, so with seven items both 0 and 8 are out of range and give null.
    EXPECT_EQ(value->item(0), nullptr);
    EXPECT_EQ(value->item(8), nullptr);
    // An empty list is a successful parse with no items, unlike empty text, which is refused.
    EXPECT_EQ(ScriptValue::parse(u"{}")->count(), 0);
}

TEST(ScriptValueTest, RefusesMalformedText)
{
    // A valid beginning is not enough: the whole text has to be one value, so "{1, 2}}" and
    // "12abc" fail on what is left over. The last entry has balanced braces and is refused for its
    // 200 levels of nesting.
    const QStringList malformed = {
        QString(),
        QStringLiteral("   "),
        QStringLiteral("{"),
        QStringLiteral("{\"a\", }"),
        QStringLiteral("{\"a\" \"b\"}"),
        QStringLiteral("\"unterminated"),
        QStringLiteral("\"bad escape \\q\""),
        QStringLiteral("{1, 2}}"),
        QStringLiteral("{1, 2} trailing"),
        QStringLiteral("truthy"),
        // A keyword glued to another is one unknown word, not the second keyword.
        QStringLiteral("truefalse"),
        QStringLiteral("{falsetrue}"),
        QStringLiteral("truemissing value"),
        QStringLiteral("missing"),
        QStringLiteral("12abc"),
        QStringLiteral("1."),
        QStringLiteral("-"),
        QStringLiteral("{name:\"x\"}"),
        QString(200, u'{') + QString(200, u'}'),
    };
    for (const QString &text : malformed)
        EXPECT_FALSE(ScriptValue::parse(text).has_value()) << text.toStdString();
}

TEST(ScriptValueTest, CoercesLikeAReplyReader)
{
    // An empty optional in a row means that the coercion has to fail, not that it goes unchecked.
    struct Case {
        const char16_t *notation;
        std::optional<QString> text;
        std::optional<qint32> integer;
        std::optional<bool> boolean;
    };
    // 4294967296 is 2^32, too large for qint32, so it gives no integer instead of wrapping to 0,
    // yet it still counts as true. The real 2.0 becomes the text "2" and the integer 2 but has no
    // boolean.
    const Case cases[] = {
        { u"\"12\"", QStringLiteral("12"), 12, std::nullopt },
        { u"\"abc\"", QStringLiteral("abc"), std::nullopt, std::nullopt },
        { u"\"true\"", QStringLiteral("true"), std::nullopt, true },
        { u"42", QStringLiteral("42"), 42, true },
        { u"0", QStringLiteral("0"), 0, false },
        { u"4294967296", QStringLiteral("4294967296"), std::nullopt, true },
        { u"2.0", QStringLiteral("2"), 2, std::nullopt },
        { u"false", std::nullopt, std::nullopt, false },
        { u"{\"1\"}", std::nullopt, std::nullopt, std::nullopt },
        { u"missing value", std::nullopt, std::nullopt, std::nullopt },
    };
    for (const Case &c : cases) {
        const auto value = ScriptValue::parse(QStringView(c.notation));
        // A row that fails to parse stops the test here, before the optional is dereferenced
        // below.
        ASSERT_TRUE(value) << QString::fromUtf16(c.notation).toStdString();
        EXPECT_EQ(value->toText(), c.text) << QString::fromUtf16(c.notation).toStdString();
        EXPECT_EQ(value->toInt32(), c.integer) << QString::fromUtf16(c.notation).toStdString();
        EXPECT_EQ(value->toBoolean(), c.boolean) << QString::fromUtf16(c.notation).toStdString();
    }
}

TEST(ScriptValueTest, NotationRoundTrips)
{
    // The text holds a quote, a backslash, a newline and a tab, which the notation must carry
    // unchanged. 0.25 is exact in binary, so rounding cannot upset the comparison.
    const ScriptValue value = ScriptValue::list({
        ScriptValue::text(QStringLiteral("a\"b\\c\nd\tе")),
        ScriptValue::integer(-7),
        ScriptValue::real(0.25),
        ScriptValue::boolean(false),
        ScriptValue::missingValue(),
        ScriptValue::list({}),
    });
    // A failed parse gives an empty optional, which never equals a value, so no separate check is
    // needed.
    EXPECT_EQ(ScriptValue::parse(value.toSource()), value) << value.toSource().toStdString();
}

} // namespace
