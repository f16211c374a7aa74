#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace Quorvel::ProgramOptions {

// What a program's command line asks for before anything else happens: it is read before the
// toolkit opens a display, so that --help and --version work on a console without one.
enum class Request { run, help, version, usageError };

struct Program {
    QString name; // as the user types it: "Quorvel"
    QString version; // the project's version
    QString usage; // the full help text, ending in a newline
    QStringList flags; // the program's own options without a value ("--preview")
    bool takesArguments; // whether words that are no option are the program's (Quorvel's address)
};

struct Parsed {
    Request request = Request::run;
    QString problem; // for a usage error: what is wrong, in a few words
    QStringList words; // the words that are no option nor an option's value, in order
};

// Reads the arguments after the program's name. --help (-h) and --version (-v) win as soon as they
// come; an unknown option, or a word where the program takes none, is a usage error. The toolkit's
// own options (-platform xcb, -style=fusion, -reverse …) pass, since the toolkit reads them later.
Parsed parse(const QStringList &arguments, const Program &program);

// For main(): the exit status when the command line is answered here (help and version on standard
// output, 0; a usage error with the usage on standard error, 2), nothing when the program goes on.
std::optional<int> answer(int argc, char **argv, const Program &program);

// For main(), first thing: the routine information and debug lines of our own components stay out
// of standard error, where a user of the command line or a browser's log should meet only warnings
// and errors. QT_LOGGING_RULES still turns them on ("quorvel.*.info=true").
void quietRoutineLogs();

} // namespace Quorvel::ProgramOptions
