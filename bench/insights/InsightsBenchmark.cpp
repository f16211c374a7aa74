// The counters and advice cards of the home screen, computed on the large library, beside a
// baseline of the same run that only normalises every address of the library once: the counters
// fold each mode's tabs by canonical address, so that normalisation is the floor of their cost.
// Target: at most twice the baseline.

#include "LargeLibrary.h"
#include "core/runtime/LocalInsightsService.h"
#include "core/runtime/LocalRecommendationService.h"
#include "model/URLNormalizationService.h"

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

using namespace Quorvel;

namespace {

// Median of the runs, in milliseconds, after one warm-up run.
double medianMilliseconds(int iterations, const std::function<void()> &work)
{
    work();
    std::vector<double> runs;
    runs.reserve(iterations);
    for (int i = 0; i < iterations; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        runs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(runs.begin(), runs.end());
    return runs[runs.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const PersistedState library = Bench::makeLargeLibrary();
    // The library's times lie in the two years before this instant, so most tabs are old.
    const QDateTime now(QDate(2025, 3, 1), QTime(9, 30), Qt::UTC);
    qsizetype addresses = library.inbox.size();
    for (const WorkMode &mode : library.modes)
        addresses += mode.tabs.size();

    volatile qsizetype sink = 0;
    const double baseline = medianMilliseconds(30, [&] {
        qsizetype length = 0;
        for (const WorkMode &mode : library.modes) {
            for (const BrowserTab &tab : mode.tabs)
                length += URLNormalizationService::normalized(tab.url).size();
        }
        for (const BrowserTab &tab : library.inbox)
            length += URLNormalizationService::normalized(tab.url).size();
        sink = length;
    });
    const double cards = medianMilliseconds(30, [&] {
        const QuorvelLocalInsights insights = LocalInsightsService::analyze(library, now);
        sink = LocalRecommendationService::recommendations(library, insights).size() + insights.staleTabs;
    });

    const double ratio = cards / baseline;
    std::printf("Insights and recommendations on %lld modes, %lld addresses\n", qint64(library.modes.size()),
        qint64(addresses));
    std::printf("  normalise every address once      median %8.2f ms\n", baseline);
    std::printf("  analyze + recommendations         median %8.2f ms\n", cards);
    std::printf("  ratio %.2fx (target <= 2.0x: %s)\n", ratio, ratio <= 2.0 ? "met" : "MISSED");
    return 0;
}
