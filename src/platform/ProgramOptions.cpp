/*
 * Sorts a command line into run, help, version or usage error, and for the last three prints the
 * reply and gives the exit status. answer() decodes argv, hands it to parse() and acts on the
 * request that comes back. parse() walks the arguments once from left to right, and the first one
 * that settles the outcome ends the walk, so an unknown option before --help is still a usage
 * error.
 */
#include "ProgramOptions.h"

#include <QLoggingCategory>

#include <cstdio>

namespace Quorvel::ProgramOptions {

namespace {

// The options every Qt program accepts (QGuiApplication, QApplication and the xcb platform), with
// one dash or two; those in the first list take a value, as the next word or after "=".
const QStringList toolkitOptionsWithValue {
    QStringLiteral("platform"),
    QStringLiteral("platformpluginpath"),
    QStringLiteral("platformtheme"),
    QStringLiteral("plugin"),
    QStringLiteral("qwindowgeometry"),
    QStringLiteral("geometry"),
    QStringLiteral("qwindowtitle"),
    QStringLiteral("title"),
    QStringLiteral("qwindowicon"),
    QStringLiteral("icon"),
    QStringLiteral("session"),
    QStringLiteral("display"),
    QStringLiteral("name"),
    QStringLiteral("style"),
    QStringLiteral("stylesheet"),
    QStringLiteral("qmljsdebugger"),
};
const QStringList toolkitFlags {
    QStringLiteral("reverse"),
    QStringLiteral("widgetcount"),
    QStringLiteral("nograb"),
    QStringLiteral("dograb"),
    QStringLiteral("sync"),
};

void print(FILE *stream, const QString &text)
{
    std::fputs(qUtf8Printable(text), stream);
    std::fflush(stream);
}

} // namespace

Parsed parse(const QStringList &arguments, const Program &program)
{
    Parsed parsed;
    bool optionsEnded = false;
    for (qsizetype index = 0; index < arguments.size(); ++index) {
        const QString &argument = arguments.at(index);
        // A lone "-" counts as a word, and after "--" so does everything else, even "--help".
        if (optionsEnded || !argument.startsWith(QLatin1Char('-')) || argument == QLatin1String("-")) {
            if (!program.takesArguments)
                return { Request::usageError, QStringLiteral("лишний аргумент «") + argument + QStringLiteral("»"),
                    {} };
            parsed.words.append(argument);
            continue;
        }
        if (argument == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        if (argument == QLatin1String("--help") || argument == QLatin1String("-h"))
            return { Request::help, {}, {} };
        if (argument == QLatin1String("--version") || argument == QLatin1String("-v"))
            return { Request::version, {}, {} };
        // The program's own flags are compared with their dashes, so "--preview" in the list does
        // not admit "-preview".
        if (program.flags.contains(argument))
            continue;
        // One or two dashes are dropped, so "-style=fusion" gives bare "style=fusion" and name
        // "style". Flags are matched on bare, which is why "-reverse=1" is refused.
        const QString bare = argument.mid(argument.startsWith(QLatin1String("--")) ? 2 : 1);
        const QString name = bare.section(QLatin1Char('='), 0, 0);
        if (toolkitFlags.contains(bare))
            continue;
        if (toolkitOptionsWithValue.contains(name)) {
            // Without "=" the value is the next word, and the increment steps over it whatever it
            // looks like: in "-title --help" the second word is a title, not a request. With "="
            // name and bare differ, so index stays put.
            if (name == bare && ++index == arguments.size())
                return { Request::usageError,
                    QStringLiteral("нет значения у параметра «") + argument + QStringLiteral("»"), {} };
            continue;
        }
        return { Request::usageError, QStringLiteral("неизвестный параметр «") + argument + QStringLiteral("»"), {} };
    }
    return parsed;
}

std::optional<int> answer(int argc, char **argv, const Program &program)
{
    QStringList arguments;
    for (int index = 1; index < argc; ++index)
        arguments.append(QString::fromLocal8Bit(argv[index]));
    // The collected words are dropped here; a program that needs them has to call parse() for
    // them.
    const Parsed parsed = parse(arguments, program);
    switch (parsed.request) {
    case Request::run:
        return std::nullopt;
    case Request::help:
        print(stdout, program.usage);
        return 0;
    case Request::version:
        print(stdout, program.name + QLatin1Char(' ') + program.version + QLatin1Char('\n'));
        return 0;
    case Request::usageError:
        print(stderr, program.name + QStringLiteral(": ") + parsed.problem + QLatin1Char('\n') + program.usage);
        return 2;
    }
    return std::nullopt;
}

void quietRoutineLogs()
{
    // The wildcard covers each category whose name starts with "quorvel.", such as
    // "quorvel.scripting"; a new category needs that prefix to be quieted too.
    QLoggingCategory::setFilterRules(QStringLiteral("quorvel.*.debug=false\nquorvel.*.info=false"));
}

} // namespace Quorvel::ProgramOptions
