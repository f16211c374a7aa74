// Cold start of the main window on a large library (first painted loading skeleton, then the first
// painted working shell once the library is read)
// against a bare QMainWindow shown and painted in the same run, and the time of one keystroke in
// the command palette (filter and relayout of the list), as p50 and p99.

#include "BenchHome.h"
#include "PaintWait.h"
#include "LargeLibrary.h"

#include "core/AppStore.h"
#include "platform/Clock.h"
#include "platform/Preferences.h"
#include "platform/SystemAppearance.h"
#include "core/UpdateService.h"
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
#include <QMainWindow>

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
    // The application shows the loading skeleton first and reads the library at the next turn of
    // the event loop; both moments are timed.
    const double loadingMs = showAndPaint(window, clock);
    window.hide();
    store.bootstrap();
    const double shellMs = showAndPaint(window, clock);

    store.setCommandPalettePresented(true);
    QCoreApplication::processEvents();
    QLineEdit *field = window.shell()->commandPalette()->searchField();
    const QStringList queries { QStringLiteral("р"), QStringLiteral("ре"), QStringLiteral("реж"),
        QStringLiteral("режи"), QStringLiteral("режим"), QString() };
    std::vector<double> keystrokes;
    for (int round = 0; round < 20; ++round) {
        for (const QString &query : queries) {
            QElapsedTimer keystroke;
            keystroke.start();
            field->setText(query);
            keystrokes.push_back(keystroke.nsecsElapsed() / 1e6);
        }
    }

    std::printf("cold start to the first painted window (loading skeleton): %.1f ms (bare window %.1f ms, ratio %.2f,"
                " target <= 2)\n",
        loadingMs, bareMs, loadingMs / bareMs);
    std::printf("cold start to the first painted working shell (library read): %.1f ms (ratio %.2f)\n", shellMs,
        shellMs / bareMs);
    std::printf("palette keystroke on %lld commands: p50 %.2f ms, p99 %.2f ms (target p50 < 16 ms)\n",
        qlonglong(window.shell()->commandPalette()->filtered().size()), percentile(keystrokes, 0.5),
        percentile(keystrokes, 0.99));
    return 0;
}
