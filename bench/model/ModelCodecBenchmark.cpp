// Throughput of the library codec against the JSON layer underneath it, on one large library.
// The codec adds strict checking and record building on top of QJsonDocument; the target is that
// it costs at most three times what parsing or serialising the same document alone costs.

#include "LargeLibrary.h"
#include "model/ModelCodec.h"

#include <QJsonDocument>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

using namespace Quorvel;

namespace {

struct Timing {
    double best; // seconds
    double median; // seconds
};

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

void report(const char *name, qsizetype bytes, const Timing &t)
{
    const double megabytes = double(bytes) / (1024.0 * 1024.0);
    std::printf("  %-34s median %8.2f ms  best %8.2f ms  %8.1f MB/s\n", name, t.median * 1e3, t.best * 1e3,
        megabytes / t.median);
}

bool ratioLine(const char *name, const Timing &ours, const Timing &layer, double target)
{
    const double ratio = ours.median / layer.median;
    const bool met = ratio <= target;
    std::printf("  %-34s %.2fx  (target <= %.1fx: %s)\n", name, ratio, target, met ? "met" : "MISSED");
    return met;
}

} // namespace

int main()
{
    const int iterations = 15;
    const PersistedState library = Bench::makeLargeLibrary();

    for (const JsonFormat format : { JsonFormat::compact, JsonFormat::indented }) {
        const QJsonDocument::JsonFormat layerFormat
            = format == JsonFormat::compact ? QJsonDocument::Compact : QJsonDocument::Indented;
        const QByteArray bytes = encodeLibrary(library, format);
        const QJsonDocument parsed = QJsonDocument::fromJson(bytes);

        // The figures mean nothing if the round trip is not exact.
        if (encodeLibrary(decodeLibrary(bytes), format) != bytes || parsed.toJson(layerFormat) != bytes) {
            std::fprintf(stderr, "round trip of the benchmark library is not exact\n");
            return 1;
        }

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
        ratioLine("decode / fromJson", decode, parse, 3.0);
        std::printf("  (checksum %zu)\n\n", sink);
    }
    return 0;
}
