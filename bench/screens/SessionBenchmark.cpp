// The current-session screen on a large active mode: the time from building the screen until it
// has painted once, the memory it takes while shown and what is left once it is closed, and one
// store change with the screen open (p50 and p99), and a change of the order that sets the rows in
// view moving: the change itself and each frame of the movement (a 60 Hz step of the spring with
// the repaint it causes). Each case reads its own library.

#include "LargeLibrary.h"
#include "PaintWait.h"
#include "ScreenBench.h"

#include "core/edits/TabEdits.h"
#include "core/library/LibraryState.h"
#include "storage/JSONStateRepository.h"
#include "ui/design/HeldClock.h"
#include "ui/design/Transition.h"
#include "ui/screens/session/SessionTable.h"
#include "ui/screens/session/SessionView.h"

#include <cstdio>
#include <malloc.h>

using namespace Quorvel;

namespace {

// Bytes the allocator has handed out and not had back.
double heapMegabytes()
{
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}

struct Case {
    int tabs;
    int modes;
    double shownTargetMs;
};

PersistedState sessionLibrary(const Case &shape)
{
    Bench::LargeLibraryShape rest;
    rest.modes = shape.modes;
    rest.tabsPerMode = 10;
    PersistedState library = Bench::makeLargeLibrary(rest);
    Bench::LargeLibraryShape active;
    active.modes = 1;
    active.tabsPerMode = shape.tabs;
    library.modes[0].tabs = Bench::makeLargeLibrary(active, 2).modes[0].tabs;
    library.modes[0].isArchived = false;
    return library;
}

} // namespace

int main(int argc, char **argv)
{
    Bench::ScreenBench bench(argc, argv);

    constexpr double megabytesPer1000Target = 50;
    constexpr double leftAfterCloseTarget = 2;
    const Case cases[] = { { 1000, 100, 100 }, { 5000, 100, 300 }, { 5010, 500, 300 } };
    for (const Case &shape : cases) {
        JSONStateRepository::create().save(sessionLibrary(shape));
        // Brackets around the screen's own handler: the store restarts span as a change comes in,
        // and a slot connected after the screen's reads it once the screen is done.
        QElapsedTimer span;
        std::vector<double> changes;
        const std::unique_ptr<AppStore> owned = bench.store(span);
        AppStore &store = *owned;

        const auto open = [&] {
            auto view = std::make_unique<SessionView>(store);
            bench.theme.attach(view.get());
            view->resize(1000, 800);
            view->show();
            // The page covers the scroll area and its viewport: its paint is the screen's first frame.
            Bench::waitForPaint(*view->widget());
            return view;
        };
        const auto close = [](std::unique_ptr<SessionView> &view) {
            view.reset();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
        };

        const double heapBefore = heapMegabytes();
        QElapsedTimer shown;
        shown.start();
        auto view = open();
        const double shownMs = shown.nsecsElapsed() / 1e6;
        const double grownMb = heapMegabytes() - heapBefore;
        const double perThousand = grownMb * 1000.0 / shape.tabs;
        close(view);
        const double leftMb = heapMegabytes() - heapBefore;

        // One tab's role changes, back and forth: a change of one row among thousands.
        const qsizetype rounds
            = qEnvironmentVariableIsSet("BENCH_ROUNDS") ? qEnvironmentVariableIntValue("BENCH_ROUNDS") : 20;
        if (rounds > 0) {
            view = open();
            const auto measure = QObject::connect(&store.libraryState(), &LibraryState::stateChanged, &store,
                [&] { changes.push_back(span.nsecsElapsed() / 1e6); });
            const QUuid middle = store.activeMode().tabs[shape.tabs / 2].id;
            for (qsizetype round = 0; round < rounds; ++round) {
                store.tabEdits().updateRole(middle, round % 2 ? TabRole::core : TabRole::reference);
                QCoreApplication::processEvents();
            }
            QObject::disconnect(measure);
            close(view);
        }

        // A tab in view excluded and brought back with undo, in turn: every change moves the rows.
        std::vector<double> reorders;
        std::vector<double> frames;
        if (rounds > 0) {
            Transition::setEnabled(true);
            // Held, so that each frame of a movement is timed on its own.
            HeldClock clock;
            view = open();
            const auto measure = QObject::connect(&store.libraryState(), &LibraryState::stateChanged, &store,
                [&] { reorders.push_back(span.nsecsElapsed() / 1e6); });
            const BrowserTab inView = store.activeMode().tabs[3];
            for (qsizetype round = 0; round < rounds; ++round) {
                if (round % 2)
                    store.undo();
                else
                    store.tabEdits().excludeActiveTab(inView);
                clock.advance(std::chrono::milliseconds(0));
                while (view->table()->isMoving()) {
                    QElapsedTimer frame;
                    frame.start();
                    clock.advance(std::chrono::milliseconds(16));
                    QCoreApplication::processEvents();
                    frames.push_back(frame.nsecsElapsed() / 1e6);
                }
            }
            QObject::disconnect(measure);
            close(view);
            Transition::setEnabled(false);
        }

        std::printf("session screen, %d tabs in the active mode, %d modes: shown in %.1f ms (target < %.0f ms): %s\n",
            shape.tabs, shape.modes, shownMs, shape.shownTargetMs, shownMs < shape.shownTargetMs ? "met" : "MISSED");
        std::printf("  memory while shown: %.1f MB, %.1f MB per 1,000 rows (target < %.0f MB): %s\n", grownMb,
            perThousand, megabytesPer1000Target, perThousand < megabytesPer1000Target ? "met" : "MISSED");
        std::printf("  left after closing: %.1f MB (target < %.0f MB): %s\n", leftMb, leftAfterCloseTarget,
            leftMb < leftAfterCloseTarget ? "met" : "MISSED");
        std::printf("  one role change with the screen open (%zu changes): p50 %.2f ms, p99 %.2f ms\n", changes.size(),
            Bench::percentile(changes, 0.5), Bench::percentile(changes, 0.99));
        std::printf("  a tab in view excluded or brought back (%zu changes): p50 %.2f ms, p99 %.2f ms\n",
            reorders.size(), Bench::percentile(reorders, 0.5), Bench::percentile(reorders, 0.99));
        std::printf("  each frame of the rows moving (%zu frames): p50 %.2f ms, p99 %.2f ms (target < 16.7 ms): %s\n",
            frames.size(), Bench::percentile(frames, 0.5), Bench::percentile(frames, 0.99),
            Bench::percentile(frames, 0.99) < 16.7 ? "met" : "MISSED");
        std::fflush(stdout);
    }
    return 0;
}
