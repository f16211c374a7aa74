// Throughput of the library codec against the JSON layer underneath it, on one large library.
// The codec reads and writes the bytes itself, with strict checking and record building; the
// targets are that decoding costs at most 1.5 times what QJsonDocument's parse of the same bytes
// costs, and encoding at most three times what serialising the same document costs.
// De-duplicating a large window of tabs, which the store does on every mode save, is timed too.

#include "LargeLibrary.h"
#include "model/ModelCodec.h"
#include "model/URLNormalizationService.h"

#include <QJsonDocument>
#include <QRandomGenerator>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

using namespace Quorvel;

namespace {

// Values stay in seconds and are turned into milliseconds only when printed. The ratios use the
// median, which one disturbed run hardly moves.
struct Timing {
    double best; // seconds
    double median; // seconds
};

// Calls work once more than iterations says, the first call untimed. At least one iteration is
// needed, or front() would read an empty list; with 15 the median is the eighth smallest.
Timing measure(int iterations, const std::function<void()> &work)
{
    work(); // warm caches and allocators
    std::vector<double> seconds;
    seconds.reserve(iterations);
    for (int i = 0; i < iterations; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        const auto end = std::chrono::steady_clock::now();
        seconds.push_back(std::chrono::duration<double>(end - start).count());
    }
    std::sort(seconds.begin(), seconds.end());
    return { seconds.front(), seconds[seconds.size() / 2] };
}

// A megabyte is 1024 * 1024 bytes here: 10 of them at a median of 0.05 s print as 200 MB/s.
void report(const char *name, qsizetype bytes, const Timing &t)
{
    const double megabytes = double(bytes) / (1024.0 * 1024.0);
    std::printf("  %-34s median %8.2f ms  best %8.2f ms  %8.1f MB/s\n", name, t.median * 1e3, t.best * 1e3,
        megabytes / t.median);
}

// Divides median by median, and a ratio equal to the target passes: 30 ms against 12 ms gives
// 2.50x, within a target of 3.0.
bool ratioLine(const char *name, const Timing &ours, const Timing &layer, double target)
{
    const double ratio = ours.median / layer.median;
    const bool met = ratio <= target;
    std::printf("  %-34s %.2fx  (target <= %.1fx: %s)\n", name, ratio, target, met ? "met" : "MISSED");
    return met;
}

// Tabs as a heavy user's windows hold them: most pages open once, many open again through a link
// that carries trackers, a different letter case or the default port, and a few internal pages.
QList<BrowserTab> makeTabsWithDuplicates(int count)
{
    // The draws below index these arrays with the literal bounds 8 and 5, which must change along
    // with the entries.
    static const char *const hosts[] = { "docs.example.com", "mail.example.com", "news.example.org", "shop.example.com",
        "wiki.example.net", "tracker.example.com", "video.example.com", "forum.example.org" };
    static const char *const trackers[] = { "utm_source=newsletter&utm_medium=email", "fbclid=IwAR2x9kLmQ",
        "gclid=Cj0KCQjw", "utm_campaign=spring&ref_src=twsrc", "yclid=7712" };
    // The fixed seed keeps the mix of addresses steady from run to run; the ids come from
    // createUuid() and differ each time.
    QRandomGenerator random(7);
    QList<BrowserTab> tabs;
    tabs.reserve(count);
    // Holds only the first form of each page. Altered copies are not added, so a later copy never
    // builds on an earlier one's changes.
    QStringList pages;
    for (int i = 0; i < count; ++i) {
        BrowserTab tab;
        tab.id = QUuid::createUuid();
        tab.title = QStringLiteral("Страница ") + QString::number(i);
        tab.role = TabRole(random.bounded(5));
        tab.lastActiveAt = QDateTime::fromSecsSinceEpoch(1'740'000'000 + random.bounded(86'400), Qt::UTC);
        // Splits the tabs by percent: 0 to 2 are internal pages, 3 to 34 reopen a known page and
        // the rest are new, roughly 300, 3200 and 6500 of 10,000. While no page is known yet, a
        // reopening falls through to a new page.
        const int kind = int(random.bounded(100));
        if (kind < 3) {
            tab.url = random.bounded(2) ? QStringLiteral("about:blank") : QStringLiteral(" about:newtab");
        } else if (kind < 35 && !pages.isEmpty()) {
            QString url = pages.at(random.bounded(pages.size()));
            // The alterations are drawn independently, so a copy may carry several of them or
            // none, and is then an exact repeat.
            if (random.bounded(2))
                url += (url.contains(u'?') ? u'&' : u'?') + QString::fromLatin1(trackers[random.bounded(5)]);
            if (random.bounded(4) == 0)
                url.replace(QStringLiteral("https://"), QStringLiteral("HTTPS://"));
            // Only .com hosts match; a .org or .net address stays as it is.
            if (random.bounded(4) == 0)
                url.replace(QStringLiteral(".com/"), QStringLiteral(".com:443/"));
            tab.url = url;
        } else {
            // The path ends in the tab's own index, so two new pages never share an address by
            // chance.
            QString url = QStringLiteral("https://") + QString::fromLatin1(hosts[random.bounded(8)])
                + QStringLiteral("/section/") + QString::number(random.bounded(50)) + QStringLiteral("/page-")
                + QString::number(i);
            if (random.bounded(5) == 0)
                url += QStringLiteral("/%D0%BE%D0%B1%D0%B7%D0%BE%D1%80");
            if (random.bounded(3) == 0)
                url += QStringLiteral("?id=") + QString::number(random.bounded(100000)) + QStringLiteral("&lang=ru");
            if (random.bounded(10) == 0)
                url += QStringLiteral("#comments");
            pages.append(url);
            tab.url = url;
        }
        tab.domain = QStringLiteral("old.example");
        tabs.append(tab);
    }
    return tabs;
}

} // namespace

// Returns 1 only when the round trip fails; a missed target is printed and the status stays 0.
int main()
{
    const int iterations = 15;
    const PersistedState library = Bench::makeLargeLibrary();

    for (const JsonFormat format : { JsonFormat::compact, JsonFormat::indented }) {
        const QJsonDocument::JsonFormat layerFormat
            = format == JsonFormat::compact ? QJsonDocument::Compact : QJsonDocument::Indented;
        // Both layers work on these same bytes, so their times can be divided by one another.
        const QByteArray bytes = encodeLibrary(library, format);
        const QJsonDocument parsed = QJsonDocument::fromJson(bytes);

        // The figures mean nothing if the round trip is not exact.
        if (encodeLibrary(decodeLibrary(bytes), format) != bytes || parsed.toJson(layerFormat) != bytes) {
            std::fprintf(stderr, "round trip of the benchmark library is not exact\n");
            return 1;
        }

        // Adding up the results and printing the sum keeps the compiler from dropping the timed
        // calls as unused. It covers the warm-up calls too.
        std::size_t sink = 0;
        const Timing encode = measure(iterations, [&] { sink += encodeLibrary(library, format).size(); });
        const Timing decode = measure(iterations, [&] { sink += decodeLibrary(bytes).modes.size(); });
        const Timing parse = measure(iterations, [&] { sink += QJsonDocument::fromJson(bytes).object().size(); });
        const Timing serialise = measure(iterations, [&] { sink += parsed.toJson(layerFormat).size(); });

        std::printf("%s library document: %.2f MB (%lld modes, %lld snapshots, %lld history events)\n",
            format == JsonFormat::compact ? "Compact" : "Indented", double(bytes.size()) / (1024.0 * 1024.0),
            qlonglong(library.modes.size()), qlonglong(library.snapshots.size()), qlonglong(library.history.size()));
        report("encode (records -> bytes)", bytes.size(), encode);
        report("decode (bytes -> records)", bytes.size(), decode);
        report("QJsonDocument::toJson alone", bytes.size(), serialise);
        report("QJsonDocument::fromJson alone", bytes.size(), parse);
        ratioLine("encode / toJson", encode, serialise, 3.0);
        ratioLine("decode / fromJson", decode, parse, 1.5);
        std::printf("  (checksum %zu)\n\n", sink);
    }

    const int tabCount = 10'000;
    // Built once outside the timing, so only the de-duplication itself is measured.
    const QList<BrowserTab> tabs = makeTabsWithDuplicates(tabCount);
    qsizetype kept = 0;
    // Each run overwrites kept with the count for the same input, so after the timing it holds the
    // number of tabs left.
    const Timing deduplicate = measure(iterations, [&] { kept = URLNormalizationService::deduplicated(tabs).size(); });
    // In milliseconds, while Timing holds seconds, hence the factor 1e3 below. Here the limit
    // itself does not pass: a median of exactly 15 ms is a miss.
    const double targetMs = 15.0;
    std::printf("De-duplication of %d tabs (%lld distinct pages)\n", tabCount, qlonglong(kept));
    std::printf("  %-34s median %8.2f ms  best %8.2f ms  (target < %.0f ms: %s)\n", "deduplicated",
        deduplicate.median * 1e3, deduplicate.best * 1e3, targetMs,
        deduplicate.median * 1e3 < targetMs ? "met" : "MISSED");
    return 0;
}
