#include "platform/WindowActivation.h"

#include <gtest/gtest.h>

using namespace Quorvel;

// This file's fixtures and cases, kept apart from the files a unity build compiles with it.
namespace WindowActivationTest {

// A launcher's token is passed on as it came; anything no compositor makes (empty, spaces,
// control or non-ASCII characters, one past the bound) is neither read nor handed to the toolkit.
TEST(WindowActivation, OnlyAFitTokenIsReadAndHandedOn)
{
    const QString longest(WindowActivation::maxTokenLength, u'a');
    const struct {
        const char *what;
        QString token;
        bool fit;
    } cases[] = {
        { "a launcher's token", QStringLiteral("gnome-shell/Quorvel/2513-3-host_TIME123"), true },
        { "at the bound", longest, true },
        { "past the bound", longest + u'a', false },
        { "empty", QString(), false },
        { "with a space", QStringLiteral("one two"), false },
        { "with a line break", QStringLiteral("one\ntwo"), false },
        { "not ASCII", QStringLiteral("токен"), false },
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(each.what);
        qputenv("XDG_ACTIVATION_TOKEN", each.token.toUtf8());
        EXPECT_EQ(WindowActivation::launchToken(), each.fit ? each.token : QString());
        qputenv("XDG_ACTIVATION_TOKEN", "earlier");
        WindowActivation::useForNextActivation(each.token);
        EXPECT_EQ(qEnvironmentVariable("XDG_ACTIVATION_TOKEN"), each.fit ? each.token : QStringLiteral("earlier"));
        qunsetenv("XDG_ACTIVATION_TOKEN");
    }
}

} // namespace WindowActivationTest
