// The floating toolbar's cost and the application's at rest, on a private X desktop (Xvfb and
// openbox) with a stand-in browser window (xmessage given Chromium's class) in front and still:
// - idle CPU of the running application (the Quorvel program beside this one, onboarded, its main
//   window closed to the tray as a user leaves it) over 60 s, from /proc/<pid>/stat (user and
//   system time of all its threads): with the toolbar switched off (target below 0.2 % of one
//   core), with the toolbar on and the pointer outside the strip, and pinned and revealed (target
//   below 0.5 % each);
// - in this process, a tracking update's p50 cost (window list, pointer, placement) and the window
//   list queries per second while idle.

#include "core/AppStore.h"
#include "platform/Clock.h"
#include "platform/Preferences.h"
#include "platform/X11WindowSystem.h"
#include "platform/XdgPaths.h"
#include "storage/EmptyStateFactory.h"
#include "storage/EncryptedICloudSyncService.h"
#include "storage/JSONStateRepository.h"
#include "storage/StateRepository.h"
#include "ui/toolbar/FloatingToolbarController.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace Quorvel;

namespace {

constexpr double toolbarTargetPercent = 0.5;
constexpr double restTargetPercent = 0.2;
constexpr int measuredSeconds = 60;

void wait(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

bool run(const QString &program, const QStringList &arguments, QString *output = nullptr)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return false;
    if (output)
        *output = QString::fromUtf8(process.readAllStandardOutput());
    return true;
}

// Seconds of CPU (user and system) the process has used, from /proc/<pid>/stat.
double cpuSeconds(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.readAll();
    // Fields after the command name, which is in parentheses and may hold spaces.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    const double ticks = fields.value(11).toDouble() + fields.value(12).toDouble();
    return ticks / double(sysconf(_SC_CLK_TCK));
}

// A private X desktop: Xvfb on a display of its own choosing and openbox.
struct Desktop {
    QProcess server;
    QProcess windowManager;
    QProcess browser;
    QString display;
    QString browserID;

    bool start()
    {
        server.start(QStringLiteral("Xvfb"),
            { QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                QStringLiteral("1600x1000x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp") });
        QByteArray number;
        QElapsedTimer started;
        started.start();
        while (!number.endsWith('\n') && started.elapsed() < 15000) {
            server.waitForReadyRead(500);
            number += server.readAllStandardOutput();
        }
        if (!number.endsWith('\n')) {
            std::printf("toolbar benchmark: Xvfb did not start\n");
            return false;
        }
        display = QLatin1Char(':') + QString::fromLatin1(number.trimmed());
        qputenv("DISPLAY", display.toLocal8Bit());
        windowManager.start(QStringLiteral("openbox"), { QStringLiteral("--sm-disable") });
        for (int attempt = 0; attempt < 200; ++attempt) {
            QString check;
            if (run(QStringLiteral("xprop"), { QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK") },
                    &check)
                && check.contains(QLatin1String("window id")))
                break;
            QThread::msleep(50);
        }
        browser.start(QStringLiteral("xmessage"),
            { QStringLiteral("-name"), QStringLiteral("standin"), QStringLiteral("-geometry"),
                QStringLiteral("1000x640+200+100"), QString() });
        QString found;
        if (!run(QStringLiteral("xdotool"),
                { QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
                    QStringLiteral("--classname"), QStringLiteral("standin") },
                &found)) {
            std::printf("toolbar benchmark: the stand-in browser window did not appear\n");
            return false;
        }
        browserID = found.split(QLatin1Char('\n'), Qt::SkipEmptyParts).value(0);
        run(QStringLiteral("xdotool"),
            { QStringLiteral("set_window"), QStringLiteral("--classname"), QStringLiteral("chromium"),
                QStringLiteral("--class"), QStringLiteral("Chromium"), browserID });
        run(QStringLiteral("xdotool"), { QStringLiteral("windowactivate"), QStringLiteral("--sync"), browserID });
        run(QStringLiteral("xdotool"), { QStringLiteral("mousemove"), QStringLiteral("20"), QStringLiteral("20") });
        return !browserID.isEmpty();
    }

    ~Desktop()
    {
        for (QProcess *process : { &browser, &windowManager, &server }) {
            process->terminate();
            if (!process->waitForFinished(3000))
                process->kill();
            process->waitForFinished(3000);
        }
    }
};

double percentile(std::vector<double> values, double fraction)
{
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(fraction * double(values.size())))];
}

// The application, started over the prepared home, measured after it has settled.
double applicationIdlePercent(const QString &program, const QString &browserID, bool pinned, bool toolbarEnabled = true)
{
    Preferences preferences;
    preferences.setValue(PreferenceKeys::toolbarPinned, pinned);
    preferences.setValue(PreferenceKeys::toolbarEnabled, toolbarEnabled);
    // The application reads them from the file.
    preferences.flush();
    QProcess application;
    application.setProgram(program);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    application.setProcessEnvironment(environment);
    application.setStandardOutputFile(QProcess::nullDevice());
    application.setStandardErrorFile(QProcess::nullDevice());
    application.start();
    if (!application.waitForStarted(10000))
        return -1;
    const qint64 pid = application.processId();
    // Its main window is shown at start; the user closes it to the tray, which gives the
    // keyboard back to the browser.
    QString shown;
    run(QStringLiteral("xdotool"),
        { QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
            QString::number(pid) },
        &shown);
    wait(3000);
    for (const QString &window : shown.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        run(QStringLiteral("wmctrl"), { QStringLiteral("-i"), QStringLiteral("-c"), window });
    run(QStringLiteral("xdotool"), { QStringLiteral("windowactivate"), QStringLiteral("--sync"), browserID });
    run(QStringLiteral("xdotool"), { QStringLiteral("mousemove"), QStringLiteral("20"), QStringLiteral("20") });
    wait(5000);
    const double before = cpuSeconds(pid);
    QElapsedTimer elapsed;
    elapsed.start();
    wait(measuredSeconds * 1000);
    const double used = cpuSeconds(pid) - before;
    const double seconds = elapsed.nsecsElapsed() / 1e9;
    application.terminate();
    if (!application.waitForFinished(5000))
        application.kill();
    application.waitForFinished(3000);
    return before < 0 ? -1 : 100.0 * used / seconds;
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    for (const char *variable : { "HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR" })
        qputenv(variable, QFile::encodeName(home.path() + QLatin1Char('/') + QString::fromLatin1(variable)));
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    qunsetenv("WAYLAND_DISPLAY");
    for (const char *tool : { "Xvfb", "openbox", "xmessage", "xdotool", "xprop", "wmctrl" }) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
            std::printf("toolbar benchmark: %s is missing (scripts/setup.sh installs it)\n", tool);
            return 1;
        }
    }
    Desktop desktop;
    if (!desktop.start()) {
        std::printf("toolbar benchmark: the X desktop did not come up\n");
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    QDir().mkpath(XdgPaths::runtimeDirectory());
    PersistedState library = EmptyStateFactory::make();
    library.selectedBrowser = BrowserKind::chromium;
    JSONStateRepository::create().save(library);
    Preferences preferences;
    preferences.setValue(PreferenceKeys::onboardingVersion, qint64(2));
    preferences.flush();

    // In this process: the cost of one tracking update and the window-list rate.
    {
        AppStoreServices services;
        services.preferences = &preferences;
        services.discoverBrowsers = [](BrowserKind) { return QList<BrowserConnection> {}; };
        AppStore store(std::move(services));
        store.bootstrap();
        X11WindowSystem windows;
        FloatingToolbarController controller(
            FloatingToolbarController::Services { store, preferences, windows, Clock::system(), nullptr, {}, {} });
        controller.startMonitoring();
        wait(1000);
        std::vector<double> updates;
        for (int round = 0; round < 1000; ++round) {
            QElapsedTimer update;
            update.start();
            emit windows.activeWindowChanged();
            updates.push_back(update.nsecsElapsed() / 1e6);
        }
        const quint64 queriesBefore = windows.windowListQueries();
        QElapsedTimer idle;
        idle.start();
        wait(10000);
        const double rate = double(windows.windowListQueries() - queriesBefore) / (idle.nsecsElapsed() / 1e9);
        std::printf("tracking update (window list, pointer, placement): p50 %.3f ms, p99 %.3f ms\n",
            percentile(updates, 0.5), percentile(updates, 0.99));
        std::printf("window-list queries while idle: %.1f per second\n", rate);
        std::printf("panel followed the stand-in browser: %s\n", controller.activeBrowserWindow() ? "yes" : "no");
    }

    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/Quorvel");
    if (!QFile::exists(program)) {
        std::printf("toolbar benchmark: %s is missing\n", qPrintable(program));
        return 1;
    }
    const auto report = [](const char *what, double percent, double target) {
        std::printf("idle CPU of the application over %d s, main window closed, %s: %.2f %% of one core"
                    " (target < %.1f %%: %s)\n",
            measuredSeconds, what, percent, target, percent >= 0 && percent < target ? "met" : "MISSED");
    };
    report("toolbar switched off", applicationIdlePercent(program, desktop.browserID, false, false), restTargetPercent);
    report("browser in front and still, pointer outside the strip",
        applicationIdlePercent(program, desktop.browserID, false), toolbarTargetPercent);
    report("browser in front and still, panel pinned and revealed",
        applicationIdlePercent(program, desktop.browserID, true), toolbarTargetPercent);
    return 0;
}
