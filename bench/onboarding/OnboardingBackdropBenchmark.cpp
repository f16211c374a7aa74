// The wizard's backdrop breathes for as long as the wizard is open, so its cost is paid all the
// time: one frame of the backdrop at the default window size (1240 x 820) must stay under 2 ms
// (p99), and the wizard left alone, doing nothing beyond the breathing, under 3 % of one core
// (measured from the process's CPU time over a stretch of real time, offscreen).

#include "ScreenBench.h"

#include "core/services/UpdateService.h"
#include "ui/design/QuorvelPalette.h"
#include "ui/design/Transition.h"
#include "ui/onboarding/OnboardingBackdrop.h"
#include "ui/onboarding/OnboardingView.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QPainter>
#include <QTimer>

#include <sys/resource.h>

#include <cstdio>
#include <vector>

using namespace Quorvel;

namespace {

double cpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void wait(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

int main(int argc, char **argv)
{
    Bench::ScreenBench bench(argc, argv);

    // One frame: the whole backdrop painted at a new phase, as after a resize; the breathing
    // itself repaints only the shapes' places.
    const QSize size(1240, 820);
    QImage frame(size, QImage::Format_ARGB32_Premultiplied);
    OnboardingBackdrop backdrop;
    std::vector<double> frames;
    for (int index = 0; index <= 600; ++index) {
        QElapsedTimer timer;
        timer.start();
        QPainter painter(&frame);
        backdrop.paint(painter, QRect(QPoint(), size), (index % 120) / 119.0, false, QuorvelPalette::light());
        painter.end();
        if (index > 0) // the first frame draws the shapes
            frames.push_back(timer.nsecsElapsed() / 1e6);
    }
    const double p50 = Bench::percentile(frames, 0.5);
    const double p99 = Bench::percentile(frames, 0.99);
    std::printf("backdrop frame at %dx%d: p50 %.3f ms, p99 %.3f ms (target p99 < 2 ms): %s\n", size.width(),
        size.height(), p50, p99, p99 < 2.0 ? "met" : "MISSED");

    // The wizard on screen, breathing, left alone.
    QElapsedTimer published;
    const std::unique_ptr<AppStore> store = bench.store(published);
    UpdateService updates;
    Transition::setEnabled(true);
    // The application's own clock: the breathing wakes on it, as it does for the user.
    const ScreenContext context { *store, bench.preferences, Clock::system(), bench.theme, updates, {} };
    OnboardingView view(context);
    bench.theme.attach(&view);
    view.resize(size);
    view.show();
    wait(2000); // settle: fonts, first layout, the first frames

    const int seconds = qEnvironmentVariableIsSet("BENCH_SECONDS") ? qEnvironmentVariableIntValue("BENCH_SECONDS") : 20;
    QElapsedTimer wall;
    wall.start();
    const double before = cpuSeconds();
    wait(seconds * 1000);
    const double share = (cpuSeconds() - before) / (wall.nsecsElapsed() / 1e9) * 100;
    std::printf("wizard idle with the breathing, %d s: %.2f %% of one core (target < 3 %%): %s\n", seconds, share,
        share < 3.0 ? "met" : "MISSED");
    return p99 < 2.0 && share < 3.0 ? 0 : 1;
}
