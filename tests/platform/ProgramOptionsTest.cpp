// The command line every program of ours reads before it opens a display.

#include "platform/ProgramOptions.h"

#include <gtest/gtest.h>

using namespace Quorvel;
using Request = ProgramOptions::Request;

namespace {

ProgramOptions::Program program(bool takesArguments)
{
    return { QStringLiteral("Program"), QStringLiteral("1.2.3"), QStringLiteral("usage\n"),
        { QStringLiteral("--preview") }, takesArguments };
}

} // namespace

TEST(ProgramOptions, ReadsHelpVersionAndMistakes)
{
    const struct {
        QStringList arguments;
        bool takesArguments;
        Request request;
    } cases[] = {
        { {}, false, Request::run }, { { "--help" }, false, Request::help }, { { "-h" }, false, Request::help },
        { { "--version" }, false, Request::version }, { { "-v" }, true, Request::version },
        { { "--preview" }, false, Request::run }, { { "--preview", "--version" }, false, Request::version },
        // The first that decides wins: a mistake before --help stays a mistake.
        { { "--frobnicate", "--help" }, false, Request::usageError },
        { { "--help", "--frobnicate" }, false, Request::help }, { { "-x" }, true, Request::usageError },
        { { "--helpme" }, true, Request::usageError },
        // Words: the program's when it takes any.
        { { "quorvel://continue" }, true, Request::run }, { { "quorvel://continue" }, false, Request::usageError },
        { { "--", "--help" }, true, Request::run }, { { "--", "--help" }, false, Request::usageError },
        // The toolkit's own options pass, with their values.
        { { "-platform", "offscreen", "--style=fusion", "-reverse" }, false, Request::run },
        { { "--platform", "xcb", "-display", ":1", "-qwindowgeometry", "800x600" }, false, Request::run },
        { { "-platform" }, false, Request::usageError },
        { { "-style", "--version" }, false, Request::run }, // "--version" is the style's value here
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(each.arguments.join(u' ').toStdString() + (each.takesArguments ? " (takes words)" : ""));
        const ProgramOptions::Parsed parsed = ProgramOptions::parse(each.arguments, program(each.takesArguments));
        EXPECT_EQ(parsed.request, each.request);
        EXPECT_EQ(parsed.problem.isEmpty(), each.request != Request::usageError) << parsed.problem.toStdString();
    }
}

// The program's words come without the toolkit's options and their values, "--" left out.
TEST(ProgramOptions, GivesTheWordsWithoutTheToolkitsValues)
{
    const struct {
        QStringList arguments;
        QStringList words;
    } cases[] = {
        { {}, {} },
        { { "-platform", "offscreen", "a.quorvelmode" }, { "a.quorvelmode" } },
        { { "--style=fusion", "quorvel://continue", "-display", ":1" }, { "quorvel://continue" } },
        { { "--", "-named.quorvelmode", "b" }, { "-named.quorvelmode", "b" } },
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(each.arguments.join(u' ').toStdString());
        EXPECT_EQ(ProgramOptions::parse(each.arguments, program(true)).words, each.words);
    }
}
