// A 200-step drag of the toolbar's opacity slider in the settings window: each step goes through
// the preference binding, is written and synced to the real preferences file, and brings the
// value label and the slider back from the stored value. The time of one step, p50 and p99, must
// stay under a frame at 60 steps a second.

#include "core/AppStore.h"
#include "core/UpdateService.h"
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
#include <QElapsedTimer>
#include <QPointer>
#include <QSlider>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace Quorvel;

namespace {

double percentile(std::vector<double> values, double fraction)
{
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(fraction * double(values.size())))];
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    for (const char *variable : { "HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR" })
        qputenv(variable, QFile::encodeName(home.path() + QLatin1Char('/') + QString::fromLatin1(variable)));
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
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
    UpdateService updates;
    QPointer<SettingsRootView> window = qobject_cast<SettingsRootView *>(
        makeSettingsWindow(ScreenContext { store, preferences, clock, theme, updates, {} }));
    window->show();
    window->select(SettingsSection::toolbar);
    QCoreApplication::processEvents();
    QSlider *slider = nullptr;
    for (QSlider *each : window->column()->findChildren<QSlider *>()) {
        if (each->accessibleName() == QStringLiteral("Прозрачность"))
            slider = each;
    }
    if (!slider) {
        std::fprintf(stderr, "no opacity slider\n");
        return 1;
    }

    // A drag moves the slider's position while it is held down, one step per mouse move; each
    // step is timed together with the events it leaves for the loop (the repaint included).
    std::vector<double> steps;
    slider->setSliderDown(true);
    const int start = slider->value();
    for (int step = 1; step <= 200; ++step) {
        QElapsedTimer timer;
        timer.start();
        slider->setSliderPosition(start - step);
        QCoreApplication::processEvents();
        steps.push_back(timer.nsecsElapsed() / 1e6);
    }
    slider->setSliderDown(false);
    const double stored = preferences.value(PreferenceKeys::toolbarOpacity);
    const double p50 = percentile(steps, 0.5);
    const double p99 = percentile(steps, 0.99);
    const double frame = 1000.0 / 60.0;
    std::printf(
        "settings slider drag, 200 steps through the binding into the preferences file (last value %.3f):\n", stored);
    std::printf("  one step: p50 %.2f ms, p99 %.2f ms (target p99 < %.1f ms, 60 steps a second): %s\n", p50, p99, frame,
        p99 < frame ? "met" : "MISSED");
    delete window;
    return 0;
}
