// A 200-step drag of the toolbar's opacity slider in the settings window, paced as a hand drags it
// (one step every 16.7 ms, 3.3 s in all): each step goes through the preference binding into the
// real preferences file and brings the value label and the slider back from the stored value. A
// step counts from the moment it was due to the end of the work it left for the event loop, so
// any time the loop was kept busy in between (writing the file, for one) counts too. The p99 of a
// step must stay under a frame. The same drag is run again with the preferences file in memory
// (tmpfs), which leaves the binding's own work, and a write alone is timed, with how often the
// file itself was written, so the figures show where a step's time goes.

#include "BenchHome.h"
#include "core/AppStore.h"
#include "core/services/UpdateService.h"
#include "platform/Clock.h"
#include "platform/Preferences.h"
#include "platform/SystemAppearance.h"
#include "storage/EncryptedICloudSyncService.h"
#include "storage/StateRepository.h"
#include "ui/design/Theme.h"
#include "ui/design/assets/FontRegistration.h"
#include "ui/settings/SettingsRootView.h"
#include "ui/settings/SettingsWindowFactory.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPointer>
#include <QSlider>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace Quorvel;

namespace {

constexpr int steps = 200;
constexpr double frameMs = 1000.0 / 60.0;

double percentile(std::vector<double> values, double fraction)
{
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(fraction * double(values.size())))];
}

// The time of each step of a drag, in milliseconds; empty when the window could not be built.
std::vector<double> drag(AppStore &store, Preferences &preferences, Theme &theme, Clock &clock)
{
    UpdateService updates;
    QPointer<SettingsRootView> window = qobject_cast<SettingsRootView *>(
        makeSettingsWindow(store, ScreenContext { store, preferences, clock, theme, updates, {} }));
    window->show();
    window->select(SettingsSection::toolbar);
    QCoreApplication::processEvents();
    QSlider *slider = nullptr;
    for (QSlider *each : window->column()->findChildren<QSlider *>()) {
        if (each->accessibleName() == QStringLiteral("Прозрачность"))
            slider = each;
    }
    std::vector<double> times;
    if (slider) {
        // A drag moves the slider's position while it is held down, one step per mouse move; each
        // step is timed together with the events it leaves for the loop (the repaint included).
        slider->setSliderDown(true);
        const int start = slider->value();
        QElapsedTimer clock;
        clock.start();
        for (int step = 1; step <= steps; ++step) {
            // The loop runs freely until the step is due, as it does between two mouse moves.
            const qint64 due = qint64(step * frameMs * 1e6);
            if (const qint64 wait = (due - clock.nsecsElapsed()) / 1'000'000; wait > 0) {
                QEventLoop idle;
                QTimer::singleShot(int(wait), Qt::PreciseTimer, &idle, &QEventLoop::quit);
                idle.exec();
            }
            while (clock.nsecsElapsed() < due)
                QCoreApplication::processEvents();
            slider->setSliderPosition(start - step);
            QCoreApplication::processEvents();
            times.push_back((clock.nsecsElapsed() - due) / 1e6);
        }
        slider->setSliderDown(false);
    }
    delete window;
    return times;
}

void report(const char *what, const std::vector<double> &times)
{
    const double p50 = percentile(times, 0.5);
    const double p99 = percentile(times, 0.99);
    std::printf("  %s: p50 %.2f ms, p99 %.2f ms (target p99 < %.1f ms): %s\n", what, p50, p99, frameMs,
        p99 < frameMs ? "met" : "MISSED");
}

} // namespace

int main(int argc, char **argv)
{
    const Bench::BenchHome home;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QuorvelFontRegistration::registerBundledFonts();

    Preferences preferences;
    FixedSystemAppearance system;
    Theme theme(preferences, system);
    ManualClock clock;
    AppStoreServices services;
    services.preferences = &preferences;
    services.clock = &clock;
    services.discoverBrowsers = [](BrowserKind) { return QList<BrowserConnection> {}; };
    AppStore store(std::move(services));
    store.bootstrap();

    const quint64 fileWritesBefore = preferences.fileWrites();
    const std::vector<double> onDisk = drag(store, preferences, theme, clock);
    if (onDisk.empty()) {
        std::fprintf(stderr, "no opacity slider\n");
        return 1;
    }
    const quint64 fileWritesDuringDrag = preferences.fileWrites() - fileWritesBefore;
    std::vector<double> writes;
    for (int step = 0; step < steps; ++step) {
        QElapsedTimer timer;
        timer.start();
        preferences.setValue(PreferenceKeys::toolbarOpacity, 0.7 + step / 1000.0);
        writes.push_back(timer.nsecsElapsed() / 1e6);
    }
    QElapsedTimer flushing;
    flushing.start();
    preferences.flush();
    const double flushMs = flushing.nsecsElapsed() / 1e6;

    std::printf(
        "settings slider drag, %d steps at 60 a second through the binding into the preferences file:\n", steps);
    report("one step, preferences file on disk", onDisk);
    std::printf(
        "  the file was written %llu times during the drag\n", static_cast<unsigned long long>(fileWritesDuringDrag));
    std::printf("  a preferences write alone: p50 %.3f ms, p99 %.3f ms; one write of the file to disk: %.2f ms"
                " (informative)\n",
        percentile(writes, 0.5), percentile(writes, 0.99), flushMs);
    if (QDir(QStringLiteral("/dev/shm")).exists()) {
        QTemporaryDir memory(QStringLiteral("/dev/shm/quorvel-bench-XXXXXX"));
        Preferences inMemory(memory.filePath(QStringLiteral("Quorvel.conf")));
        report("one step, preferences file in memory (the binding, label and repaint)",
            drag(store, inMemory, theme, clock));
    }
    return 0;
}
