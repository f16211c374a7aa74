// Cold start of the main window on a large library (first painted loading skeleton, then the first
// painted working shell once the library is read on a worker thread, as the application reads it)
// against a bare QMainWindow shown and painted in the same run; the longest stall of the main
// thread while the library is read and handed over (target below 50 ms); and the time of one
// keystroke in the command palette, as p50 and p99: the filter alone, and up to the list laid out
// again and painted, whose worst case (p99) must fit one frame at 60 Hz.

#include "BenchHome.h"
#include "LargeLibrary.h"
#include "PaintWait.h"
#include "StallWatch.h"

#include "core/AppStore.h"
#include "core/library/LibraryState.h"
#include "core/services/UpdateService.h"
#include "platform/Clock.h"
#include "platform/Preferences.h"
#include "platform/SystemAppearance.h"
#include "storage/EncryptedICloudSyncService.h"
#include "storage/JSONStateRepository.h"
#include "storage/StateRepository.h"
#include "ui/design/Theme.h"
#include "ui/design/assets/FontRegistration.h"
#include "ui/shell/CommandPaletteView.h"
#include "ui/shell/MainShellView.h"
#include "ui/shell/MainWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListView>
#include <QMainWindow>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace Quorvel;

namespace {

// Shows the window and waits until it has painted once.
double showAndPaint(QWidget &window, QElapsedTimer &clock)
{
    Bench::waitForPaint(window);
    return clock.nsecsElapsed() / 1e6;
}

double percentile(std::vector<double> values, double fraction)
{
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(fraction * double(values.size())))];
}

} // namespace

int main(int argc, char **argv)
{
    const Bench::BenchHome home;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QuorvelFontRegistration::registerBundledFonts();
    JSONStateRepository::create().save(Bench::makeLargeLibrary());

    QElapsedTimer clock;
    clock.start();
    QMainWindow bare;
    bare.resize(1240, 820);
    const double bareMs = showAndPaint(bare, clock);
    bare.hide();

    clock.restart();
    Preferences preferences;
    preferences.setValue(PreferenceKeys::onboardingVersion, qint64(2));
    FixedSystemAppearance system;
    Theme theme(preferences, system);
    AppStoreServices services;
    services.preferences = &preferences;
    services.discoverBrowsers = [](BrowserKind) { return QList<BrowserConnection> {}; };
    AppStore store(std::move(services));
    UpdateService updates;
    MainWindow window(store, preferences, updates, Clock::system());
    theme.attach(&window);
    // The application shows the loading skeleton first and reads the library on a worker thread
    // meanwhile; both moments are timed, and the main thread's stalls until the shell has painted.
    const double loadingMs = showAndPaint(window, clock);
    Bench::StallWatch stalls;
    stalls.start();
    store.bootstrapInBackground();
    while (!store.libraryState().isBootstrapped())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const double shellMs = showAndPaint(window, clock);
    stalls.stop();
    const double stallMs = stalls.longestCpuMs();

    store.setCommandPalettePresented(true);
    QCoreApplication::processEvents();
    QLineEdit *field = window.shell()->commandPalette()->searchField();
    const QStringList queries { QStringLiteral("р"), QStringLiteral("ре"), QStringLiteral("реж"),
        QStringLiteral("режи"), QStringLiteral("режим"), QString() };
    QWidget &rows = *window.shell()->commandPalette()->list()->viewport();
    std::vector<double> keystrokes;
    std::vector<double> framed;
    for (int round = 0; round < 20; ++round) {
        for (const QString &query : queries) {
            QElapsedTimer keystroke;
            keystroke.start();
            field->setText(query);
            keystrokes.push_back(keystroke.nsecsElapsed() / 1e6);
            // The list laid out again and its visible rows painted: the frame the key is seen in.
            Bench::waitForPaint(rows);
            framed.push_back(keystroke.nsecsElapsed() / 1e6);
        }
    }

    constexpr double loadingRatioTarget = 2;
    const double loadingRatio = loadingMs / bareMs;
    std::printf("cold start to the first painted window (loading skeleton): %.1f ms (bare window %.1f ms, ratio %.2f,"
                " target <= %.0f: %s)\n",
        loadingMs, bareMs, loadingRatio, loadingRatioTarget, loadingRatio <= loadingRatioTarget ? "met" : "MISSED");
    std::printf("cold start to the first painted working shell (library read): %.1f ms (ratio %.2f)\n", shellMs,
        shellMs / bareMs);
    constexpr double stallTargetMs = 50;
    std::printf("longest main-thread stall while the library is read and handed over: %.1f ms of its CPU time"
                " (%.1f ms of wall time; target < %.0f ms: %s)\n",
        stallMs, stalls.longestMs(), stallTargetMs, stallMs < stallTargetMs ? "met" : "MISSED");
    constexpr double frameMs = 16.7;
    const double framedP99 = percentile(framed, 0.99);
    std::printf(
        "palette keystroke on %lld commands, filter: p50 %.2f ms, p99 %.2f ms; to the painted list: p50 %.2f ms,"
        " p99 %.2f ms (target p99 <= %.1f ms: %s)\n",
        qlonglong(window.shell()->commandPalette()->filteredCount()), percentile(keystrokes, 0.5),
        percentile(keystrokes, 0.99), percentile(framed, 0.5), framedP99, frameMs,
        framedP99 <= frameMs ? "met" : "MISSED");
    return 0;
}
