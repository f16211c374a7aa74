// Quorvel: the application. `Quorvel [URL | FILE]` starts it or hands the URL, the backup or mode
// template to open (or a request to show the window) to the running instance; `Quorvel --intent …`
// runs one intent and `--help`, `--version` answer, all without a display.

#include "ApplicationOptions.h"
#include "IntentCommand.h"
#include "QuorvelApplication.h"

#include "platform/ApplicationInstance.h"
#include "platform/Preferences.h"
#include "platform/WindowActivation.h"
#include "ui/design/assets/FontRegistration.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QJsonObject>
#include <QMessageBox>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>

#include <unistd.h>

using namespace Quorvel;

namespace {

// Quitting ends within ten seconds whatever the keyring does: this much for the workers, the rest
// for the desktop notification and the teardown.
constexpr std::chrono::milliseconds backgroundWorkBound { 6000 };

QStringList argumentsOf(int argc, char **argv)
{
    QStringList arguments;
    for (int index = 1; index < argc; ++index)
        arguments.append(QString::fromLocal8Bit(argv[index]));
    return arguments;
}

// Nobody can tell whether another instance runs, so this one does not: a second would write the
// same library. Said on standard error, and in a window where there is a display, as a start from
// the desktop entry has no terminal to show the line.
int refuseToRun(int argc, char **argv, const QString &why)
{
    const QString text = why + QStringLiteral(" Quorvel не запущен, чтобы не открылся второй экземпляр.");
    std::fprintf(stderr, "Quorvel: %s\n", text.toLocal8Bit().constData());
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return 1;
    std::optional<QApplication> application;
    if (!QCoreApplication::instance())
        application.emplace(argc, argv);
    QMessageBox::critical(nullptr, QStringLiteral("Quorvel"), text);
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    ProgramOptions::quietRoutineLogs();
    QCoreApplication::setApplicationName(QStringLiteral("Quorvel"));
    QCoreApplication::setOrganizationName(QStringLiteral("Quorvel"));
    if (argc >= 2 && std::strcmp(argv[1], "--intent") == 0) {
        QCoreApplication application(argc, argv);
        return IntentCommand::run(application.arguments().mid(2));
    }
    // --help, --version and mistakes are answered here, before a display or another instance is sought.
    if (const std::optional<int> status = ProgramOptions::answer(argc, argv, applicationProgram()))
        return *status;

    // The words of the command line, the toolkit's options and their values left out.
    const StartRequest start
        = startRequest(ProgramOptions::parse(argumentsOf(argc, argv), applicationProgram()).words, QDir::currentPath());
    if (!start.problem.isEmpty()) {
        std::fprintf(stderr, "Quorvel: %s\n", start.problem.toLocal8Bit().constData());
        return 2;
    }
    QJsonObject request = start.message;
    // The launcher's permission to raise a window goes with the request: the running instance's
    // window is the one to come forward.
    if (const QString token = WindowActivation::launchToken(); !token.isEmpty())
        request.insert(QStringLiteral("activationToken"), token);
    ApplicationInstance instance;
    switch (instance.claim(request)) {
    case ApplicationInstance::Claim::handedOver:
        return 0;
    case ApplicationInstance::Claim::refused:
    case ApplicationInstance::Claim::unanswered:
        // Nothing else starts: a second instance would overwrite the first one's library.
        std::fprintf(stderr, "Quorvel: %s\n", instance.errorString().toLocal8Bit().constData());
        return 1;
    case ApplicationInstance::Claim::unavailable:
        return refuseToRun(argc, argv, instance.errorString());
    case ApplicationInstance::Claim::primary:
        break;
    }

    QApplication application(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Quorvel"));
    QGuiApplication::setDesktopFileName(QStringLiteral("quorvel"));
    if (!instance.listen())
        return refuseToRun(argc, argv, instance.errorString());
    QuorvelFontRegistration::registerBundledFonts();

    QuorvelApplication quorvel(instance);
    quorvel.start();
    // This start's own URL or file goes the same way as those of later starts.
    if (request.contains(QStringLiteral("url")) || request.contains(QStringLiteral("open")))
        quorvel.deliver(request);
    const int status = application.exec();
    // No start hands its request to this process any more; the lock stays until the last save is
    // written, so a start meanwhile waits for it and then reads the library with that save in it.
    instance.stopListening();
    if (!quorvel.finishBackgroundWork(backgroundWorkBound, [&instance] { instance.release(); })) {
        // A worker is still held up, by a keyring that waits for a prompt or never answers (the
        // log says which). Qt's teardown would wait for it without end (the application object
        // joins the global thread pool), and exit() would run static destructors under the running
        // worker, so the process ends here at once; the kernel drops the lock with it. What must
        // reach the disk does first: the preferences; the library and the draft files are
        // replaced whole, so one not written keeps its last version.
        quorvel.preferences().flush();
        std::fflush(nullptr);
        ::_exit(status);
    }
    return status;
}
