// QuorvelWidgetExtension: the active mode on the desktop. One window, below all others, that shows
// the summary the application publishes and opens the application when tapped.
//   --preview   shows the placeholder entry, as a widget gallery would
//   --help, --version

#include "QuorvelWidgetProvider.h"
#include "QuorvelWidgetWindow.h"
#include "WidgetPlacement.h"
#include "WidgetRefresher.h"
#include "WidgetStorage.h"

#include "platform/ApplicationInstance.h"
#include "platform/AtomicFile.h"
#include "platform/AutostartEntry.h"
#include "platform/Clock.h"
#include "platform/DBusNotifications.h"
#include "platform/DesktopWidgetHints.h"
#include "platform/ProcessLauncher.h"
#include "platform/ProgramOptions.h"
#include "platform/XdgPaths.h"
#include "ui/design/assets/FontRegistration.h"

#include "QuorvelVersion.h"

#include <QApplication>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QPointer>
#include <QTemporaryDir>

#include <cstdio>
#include <optional>

using namespace Quorvel;

namespace {

Q_LOGGING_CATEGORY(lcWidget, "quorvel.widget")

const QString autostartFileName = QStringLiteral("quorvel-widget.desktop");
const QString previewFlag = QStringLiteral("--preview");

ProgramOptions::Program widgetProgram()
{
    return {
        QStringLiteral("QuorvelWidgetExtension"),
        QStringLiteral(QUORVEL_VERSION),
        QStringLiteral("Использование: QuorvelWidgetExtension [--preview]\n"
                       "\n"
                       "Текущий режим Quorvel на рабочем столе.\n"
                       "\n"
                       "  --preview      показать образец виджета, не трогая его место и автозапуск\n"
                       "  -h, --help     показать эту справку\n"
                       "  -v, --version  показать версию\n"),
        { previewFlag },
        false,
    };
}

DesktopEntryFields autostartFields()
{
    return {
        QuorvelWidgetWindow::title(),
        QStringLiteral("Продолжайте активный контекст и следите за временными вкладками."),
        { QCoreApplication::applicationFilePath() },
        QStringLiteral("Utility;"),
    };
}

const QString placeNoticeTitle = QStringLiteral("Виджет Quorvel не сохраняет своё место");
const QString placeNoticeBody = QStringLiteral(
    "В этом сеансе Wayland нет XWayland, и виджет размещает оболочка рабочего стола: он может оказаться "
    "поверх других окон, а перенесённый виджет после перезапуска вернётся туда, куда его поставит оболочка.");

// Said once for good: by the desktop's notification, or, where none can be shown, in the widget's
// tool tip, until a notification gets through at a later start.
QCoro::Task<> tellPlaceNotKept(
    DesktopNotifications &notifications, WidgetPlacement &placement, QPointer<QWidget> window)
{
    bool shown = false;
    try {
        shown = co_await notifications.notify(QStringLiteral("widgetPlace"), placeNoticeTitle, placeNoticeBody);
    } catch (const OwnerGoneError &) {
        co_return;
    }
    if (shown)
        placement.setPlaceNoticeGiven();
    else if (window)
        window->setToolTip(placeNoticeTitle + QStringLiteral(". ") + placeNoticeBody);
}

} // namespace

int main(int argc, char **argv)
{
    ProgramOptions::quietRoutineLogs();
    // Answered before a display is opened, so they work on a console without one.
    if (const std::optional<int> status = ProgramOptions::answer(argc, argv, widgetProgram()))
        return *status;
    // Only X11 lets a window stay below the others, on every desktop and out of the task bar; under
    // Wayland XWayland offers that too. Whoever names a platform keeps it.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication::setApplicationName(QStringLiteral("QuorvelWidget"));
    QApplication app(argc, argv);
    const bool preview = app.arguments().contains(previewFlag);
    // Without XWayland a Wayland compositor places every window itself and keeps none below the others.
    const bool keepsPlace = !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));

    ApplicationInstance instance(ApplicationInstance::Program::widget);
    if (!preview) {
        // A later start has nothing to hand over but itself: the running widget is all there is to see.
        const ApplicationInstance::Claim claim = instance.claim(QJsonObject {});
        if (claim == ApplicationInstance::Claim::handedOver)
            return 0;
        if (claim != ApplicationInstance::Claim::primary || !instance.listen()) {
            std::fprintf(stderr, "QuorvelWidgetExtension: %s\n", instance.errorString().toLocal8Bit().constData());
            return 1;
        }
        try {
            AutostartEntry::write(autostartFileName, autostartFields());
        } catch (const FileError &error) {
            qCWarning(lcWidget, "Autostart entry not written: %s", qPrintable(error.description()));
        }
    }
    QuorvelFontRegistration::registerBundledFonts();

    Clock &clock = Clock::system();
    const WidgetStorage storage(XdgPaths::applicationDataDirectory(), clock);
    const QuorvelWidgetProvider provider(storage, clock);
    // A preview may be moved and resized like the widget, but must not move the widget's own place.
    // Only a preview makes the folder: the widget itself is ended by a signal at logout, which
    // would leave an empty folder behind in the temporary directory at every session.
    std::optional<QTemporaryDir> previewFolder;
    if (preview)
        previewFolder.emplace();
    WidgetPlacement placement(
        preview ? previewFolder->filePath(QStringLiteral("QuorvelWidget.conf")) : WidgetPlacement::defaultFilePath());
    const std::unique_ptr<DesktopWidgetHints> hints = DesktopWidgetHints::forThisDisplay();
    QuorvelWidgetWindow window(
        { ProcessLauncher::system(), QCoreApplication::applicationDirPath(), placement, *hints, keepsPlace });

    std::unique_ptr<WidgetRefresher> refresher;
    if (preview) {
        window.view()->setEntry(provider.snapshot(true), QuorvelWidgetView::Presentation::entry);
    } else {
        refresher = std::make_unique<WidgetRefresher>(provider, clock, storage.directory());
        window.showTimeline(refresher->timeline());
        QObject::connect(refresher.get(), &WidgetRefresher::changed, &window,
            [&window, &refresher] { window.showTimeline(refresher->timeline()); });
    }
    QObject::connect(&window, &QuorvelWidgetWindow::removeRequested, &app, [&app] {
        if (AutostartEntry::remove(autostartFileName))
            return app.exit(0);
        qCWarning(lcWidget, "Autostart entry %s not removed", qPrintable(AutostartEntry::path(autostartFileName)));
        app.exit(1);
    });
    window.present();
    DBusNotifications notifications;
    if (!keepsPlace && !preview && !placement.placeNoticeGiven())
        tellPlaceNotKept(notifications, placement, &window);
    return app.exec();
}
