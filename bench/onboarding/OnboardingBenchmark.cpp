// The wizard saves its draft after every change of an answer, keystrokes included, and rebuilds
// the live preview on every draw; both run on the interface thread. So each is held to one frame
// (16 ms): the save's median (encode, seal, atomic write flushed to disk) and the build's 99th
// percentile (the largest build: ten modes, every service of the role, eight captured windows).

#include "BenchHome.h"
#include "onboarding/OnboardingCatalog.h"
#include "onboarding/OnboardingConfigurationBuilder.h"
#include "onboarding/OnboardingDraftCodec.h"
#include "onboarding/OnboardingDraftRepository.h"
#include "platform/Clock.h"
#include "storage/KeyFileStore.h"
#include "storage/RandomSource.h"

#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <numeric>
#include <vector>

using namespace Quorvel;

namespace {

// In seconds, the unit measure() returns. The "16 ms" in the text report() prints is written out
// there, so the two must be changed together.
constexpr double frameSeconds = 0.016;

struct Percentiles {
    double p50;
    double p99;
};

// Runs work iterations + 1 times, since the warm-up call is not recorded, and returns seconds.
// iterations must be at least 1, because the percentiles index into the samples.
Percentiles measure(int iterations, const std::function<void()> &work)
{
    work(); // warm caches, allocators and the page cache
    std::vector<double> seconds;
    seconds.reserve(size_t(iterations));
    for (int i = 0; i < iterations; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        // The clock is read before push_back runs, so storing a sample is never part of it.
        seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(seconds.begin(), seconds.end());
    // Nearest rank on the sorted samples: of 200, p50 is index 100 and p99 index 198, the second
    // slowest; of 500, p99 is index 495, with four slower ones above it. The min keeps a fraction
    // of 1.0 on the last sample.
    const auto at = [&](double fraction) {
        return seconds[std::min(seconds.size() - 1, size_t(fraction * double(seconds.size())))];
    };
    return { at(0.50), at(0.99) };
}

// medianHeld chooses which of the two figures is compared with the frame; both are printed either
// way.
void report(const char *name, Percentiles figures, bool medianHeld)
{
    const double held = medianHeld ? figures.p50 : figures.p99;
    std::printf("  %-40s p50 %7.3f ms   p99 %7.3f ms   (target %s <= 16 ms) %s\n", name, figures.p50 * 1e3,
        figures.p99 * 1e3, medianHeld ? "p50" : "p99", held <= frameSeconds ? "met" : "MISSED");
}

BrowserTab tab(int window, int index, const QDateTime &time)
{
    BrowserTab result;
    result.id = QUuid::createUuid();
    // Distinct across the whole draft while index stays below 1000: the captured windows use 0 to
    // 7029, the preview modes, passed as windows 20 to 29, use 20000 to 29029.
    result.browserNativeID = QString::number(window * 1000 + index);
    result.title = QStringLiteral("Страница %1 окна %2 — рабочие материалы").arg(index).arg(window);
    result.domain = QStringLiteral("site%1.example.com").arg(index % 12);
    result.url = QStringLiteral("https://%1/section/%2/page?id=%3").arg(result.domain).arg(window).arg(index);
    result.lastActiveAt = time.addMSecs(index * 37);
    return result;
}

QList<OnboardingWindowDraft> windows(const QDateTime &time)
{
    QList<OnboardingWindowDraft> result;
    for (int w = 0; w < 8; ++w) {
        ChromeWindowSnapshot snapshot { QString::number(100 + w), 1, {} };
        for (int t = 0; t < 30; ++t)
            snapshot.tabs.append(tab(w, t, time));
        result.append({ snapshot, true, QStringLiteral("Окно %1").arg(w + 1), QStringLiteral("briefcase") });
    }
    return result;
}

} // namespace

int main()
{
    // Declared first and so destroyed last, after the store and the repository whose paths lie
    // under it.
    const Bench::BenchHome home;
    if (!home.isValid())
        return 2;

    const ManualClock clock;
    const OnboardingConfigurationBuilder builder(clock);

    OnboardingBuildRequest largest;
    largest.path = OnboardingPath::automatic;
    largest.goals = { OnboardingGoal::organize, OnboardingGoal::routing, OnboardingGoal::focus };
    largest.role = ProfessionalRole::developer;
    largest.specializationID = QStringLiteral("frontend");
    largest.structure = WorkspaceStructure::projects;
    largest.configurationDepth = OnboardingConfigurationDepth::expanded;
    largest.projectCount = 8;
    // Taken from the catalog, so the request grows with the services the role gains.
    for (const OnboardingService &service : OnboardingCatalog::services(largest.role))
        largest.selectedServiceIDs.insert(service.id);
    largest.includeStarterTabs = true;
    largest.windows = windows(clock.now());
    largest.confirmDistractions = true;
    largest.keepGlobalTabs = true;
    largest.sleepAfterMinutes = 30;
    largest.workdayStartHour = 9;

    // The draft the wizard holds at its fullest: ten preview modes of 30 tabs, eight windows of 30.
    OnboardingDraft draft;
    draft.windowDrafts = largest.windows;
    draft.selectedServiceIDs = largest.selectedServiceIDs;
    draft.goals = largest.goals;
    const OnboardingBuildResult built = builder.buildFromProfile(largest);
    for (qsizetype m = 0; m < 10; ++m) {
        // When the build yields fewer than ten modes, the first one fills the remaining places.
        // first() is evaluated on every pass, so the build must yield at least one.
        WorkMode mode = built.modes.value(m, built.modes.first());
        // Repeated copies of the first mode would share its ID, and previewAssignments, keyed by
        // it, would then hold fewer than ten entries.
        mode.id = QUuid::createUuid();
        mode.tabs.clear();
        for (int t = 0; t < 30; ++t)
            mode.tabs.append(tab(int(m) + 20, t, clock.now()));
        draft.previewModes.append(mode);
        // Modes 0 to 7 get the IDs of the eight windows, 100 to 107; 108 and 109 match no captured
        // window.
        draft.previewAssignments.insert(mode.id, QString::number(100 + m));
    }
    draft.previewAutomations = built.automations;

    // The repository's key callback holds this by reference, so it must outlive the repository.
    KeyFileStore store(home.path() + QStringLiteral("/data/Quorvel/keys"));
    OnboardingDraftRepository repository(
        home.path() + QStringLiteral("/data/Quorvel/onboarding-draft-v2"),
        [&store](KeyAccess access) { return StateKeychain::key(store, RandomSource::system(), access); },
        RandomSource::system());

    const QByteArray json = encodeOnboardingDraft(draft);
    std::printf("bench_onboarding: draft of %.1f KB of JSON; largest build %lld modes, %lld tabs, %lld rules\n",
        double(json.size()) / 1024.0, qlonglong(built.modes.size()),
        qlonglong(std::accumulate(built.modes.begin(), built.modes.end(), qsizetype(0),
            [](qsizetype sum, const WorkMode &mode) { return sum + mode.tabs.size(); })),
        qlonglong(built.automations.size()));

    // The same draft is saved 201 times; whatever only a first save has to do falls into the
    // warm-up call.
    report("draft save (encode, seal, durable write)", measure(200, [&] { repository.save(draft); }), true);
    // The discarded result is destroyed inside the call, so freeing its modes and tabs is timed
    // too.
    report("largest build", measure(500, [&] { (void)builder.buildFromProfile(largest); }), false);
    const Percentiles encode = measure(200, [&] { (void)encodeOnboardingDraft(draft); });
    std::printf("  %-40s p50 %7.3f ms   p99 %7.3f ms   (part of the save, informative)\n", "draft encode alone",
        encode.p50 * 1e3, encode.p99 * 1e3);
    // A missed target shows only in the printed text: the exit code stays 0, and 2 means the home
    // could not be used.
    return 0;
}
