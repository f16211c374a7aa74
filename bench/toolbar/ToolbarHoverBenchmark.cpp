// A pointer crossing the toolbar eases each mode button's hover fill in and out: every frame of that
// movement repaints the bar, and must stay well inside one frame (p99 < 16.7 ms) at the default scale.
// Offscreen; the whole bar is rendered each frame, as the panel's window would be.

#include "ScreenBench.h"

#include "ui/toolbar/FloatingToolbarRootView.h"
#include "ui/toolbar/FloatingToolbarView.h"
#include "ui/toolbar/ToolbarButtons.h"
#include "ui/toolbar/ToolbarGeometry.h"
#include "ui/toolbar/ToolbarSearchNotices.h"

#include <QImage>
#include <QPainter>
#include <QThread>

#include <cstdio>
#include <vector>

using namespace Quorvel;

int main(int argc, char **argv)
{
    Bench::ScreenBench bench(argc, argv);
    QElapsedTimer published;
    const std::unique_ptr<AppStore> store = bench.store(published);
    ToolbarSearchNotices notices;
    FloatingToolbarRootView root(ToolbarViewContext { *store, bench.preferences, bench.clock, notices, {} });
    bench.theme.attach(&root);
    const QSizeF size = ToolbarGeometry::toolbarSize(false, int(store->state().modes.size()), 1.0);
    root.resize(size.toSize());
    root.show();
    QApplication::processEvents();
    FloatingToolbarView *toolbar = root.findChild<FloatingToolbarView *>();
    if (!toolbar || toolbar->modeButtons().isEmpty()) {
        std::printf("toolbar hover: no mode button to hover\n");
        return 1;
    }

    // The pointer moves along the mode buttons: each one's fill eases in as the previous one's eases
    // out; a frame is every 16 ms of real time, for as long as the easing runs.
    QImage frame(root.size(), QImage::Format_ARGB32_Premultiplied);
    std::vector<double> frames;
    const QList<ToolbarModeButton *> buttons = toolbar->modeButtons();
    for (int pass = 0; pass < 40; ++pass) {
        for (qsizetype at = 0; at < buttons.size(); ++at) {
            QEvent enter(QEvent::Enter);
            QCoreApplication::sendEvent(buttons[at], &enter);
            if (at > 0) {
                QEvent leave(QEvent::Leave);
                QCoreApplication::sendEvent(buttons[at - 1], &leave);
            }
            QElapsedTimer easing;
            easing.start();
            while (easing.elapsed() < 160) {
                QElapsedTimer timer;
                timer.start();
                QApplication::processEvents();
                frame.fill(Qt::transparent);
                QPainter painter(&frame);
                root.render(&painter);
                painter.end();
                frames.push_back(timer.nsecsElapsed() / 1e6);
                const qint64 rest = 16 - timer.elapsed();
                if (rest > 0)
                    QThread::msleep(rest);
            }
        }
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(buttons.last(), &leave);
    }
    const double p50 = Bench::percentile(frames, 0.5);
    const double p99 = Bench::percentile(frames, 0.99);
    std::printf("toolbar hover frame, %zu frames: p50 %.3f ms, p99 %.3f ms (target p99 < 16.7 ms): %s\n", frames.size(),
        p50, p99, p99 < 16.7 ? "met" : "MISSED");
    return p99 < 16.7 ? 0 : 1;
}
