// Quorvel: the application. `Quorvel [URL]` starts it or hands the URL (or a request to show the
// window) to the running instance; `Quorvel --intent …` runs one intent and `--help`, `--version`
// answer, all without a display.

#include "ApplicationOptions.h"
#include "IntentCommand.h"
#include "QuorvelApplication.h"

#include "platform/ApplicationInstance.h"
#include "ui/design/assets/FontRegistration.h"

#include <QApplication>
#include <QCoreApplication>
#include <QJsonObject>

#include <cstdio>
#include <cstring>

using namespace Quorvel;

namespace {

// The request a start hands over: its URL, or to show the window.
QJsonObject requestFrom(int argc, char **argv)
{
    for (int index = 1; index < argc; ++index) {
        const QString argument = QString::fromLocal8Bit(argv[index]);
        if (!argument.startsWith(QLatin1Char('-')))
            return QJsonObject { { QStringLiteral("url"), argument }, { QStringLiteral("show"), false } };
    }
    return QJsonObject { { QStringLiteral("show"), true } };
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication::setApplicationName(QStringLiteral("Quorvel"));
    QCoreApplication::setOrganizationName(QStringLiteral("Quorvel"));
    if (argc >= 2 && std::strcmp(argv[1], "--intent") == 0) {
        QCoreApplication application(argc, argv);
        return IntentCommand::run(application.arguments().mid(2));
    }
    // --help, --version and mistakes are answered here, before a display or another instance is sought.
    if (const std::optional<int> status = ProgramOptions::answer(argc, argv, applicationProgram()))
        return *status;

    const QJsonObject request = requestFrom(argc, argv);
    ApplicationInstance instance;
    switch (instance.claim(request)) {
    case ApplicationInstance::Claim::handedOver:
        return 0;
    case ApplicationInstance::Claim::refused:
    case ApplicationInstance::Claim::unanswered:
        // Nothing else starts: a second instance would overwrite the first one's library.
        std::fprintf(stderr, "Quorvel: %s\n", instance.errorString().toLocal8Bit().constData());
        return 1;
    case ApplicationInstance::Claim::primary:
        break;
    }

    QApplication application(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Quorvel"));
    QGuiApplication::setDesktopFileName(QStringLiteral("quorvel"));
    instance.listen();
    QuorvelFontRegistration::registerBundledFonts();

    QuorvelApplication quorvel(instance);
    quorvel.start();
    // This start's own URL goes the same way as those of later starts.
    if (request.contains(QStringLiteral("url")))
        quorvel.deliver(request);
    return application.exec();
}
