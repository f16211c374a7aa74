/*
 * Pins down how text is made fit for an AppleScript string literal and how script templates are
 * filled, by comparing exact results.
 */
#include "connectors/AppleScriptText.h"

#include <gtest/gtest.h>

using namespace Quorvel;

namespace {

TEST(AppleScriptTextTest, EscapesBackslashesThenQuotes)
{
    // For the backslash and quote pair the order matters: quotes first would end in four
    // backslashes and a bare quote, which closes the literal early.
    const std::pair<QString, QString> cases[] = {
        { QString(), QString() },
        { QStringLiteral("1234"), QStringLiteral("1234") },
        { QStringLiteral("a\"b"), QStringLiteral("a\\\"b") },
        { QStringLiteral("a\\b"), QStringLiteral("a\\\\b") },
        // A backslash before a quote must not turn into an escaped quote and a stray quote.
        { QStringLiteral("\\\""), QStringLiteral("\\\\\\\"") },
        { QStringLiteral("Вкладка «Почта» №1"), QStringLiteral("Вкладка «Почта» №1") },
        { QStringLiteral("https://x.example/?q=\"a b\"&p=\\"),
            QStringLiteral("https://x.example/?q=\\\"a b\\\"&p=\\\\") },
    };
    for (const auto &[text, escaped] : cases)
        EXPECT_EQ(appleScriptEscaped(text), escaped) << text.toStdString();
}

TEST(AppleScriptTextTest, FillsPlaceholdersOnceEach)
{
    // The value of a holds b's placeholder and must stay as it is: inserted text is not searched
    // again.
    EXPECT_EQ(fillScriptTemplate(u"is \"[[a]]\" and [[b]] and [[a]]",
                  { { u"a", QStringLiteral("[[b]]") }, { u"b", QStringLiteral("2") } }),
        QStringLiteral("is \"[[b]]\" and 2 and [[b]]"));
    // A name without a value and an opening without an end are both left in place.
    EXPECT_EQ(fillScriptTemplate(u"keep [[unknown]] and [[ open", { { u"a", QStringLiteral("1") } }),
        QStringLiteral("keep [[unknown]] and [[ open"));
}

} // namespace
