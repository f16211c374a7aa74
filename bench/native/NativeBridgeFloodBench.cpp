// How long the application's main thread stalls while local strangers flood the bridge's port before
// any hello: eight connections send frames of 8 MB of valid JSON that is no hello, one after another
// for as long as the bridge keeps them open (three seconds at most), and a real host connects one
// second in. A 1 ms timer on the main thread measures the lag of the event loop over those three
// seconds; the strangers and the host run on threads of their own, so their work is not counted.
//
// Targets: the 99th percentile of the event loop's lag at most 20 ms (the maximum is printed too,
// but on a shared machine it measures the scheduler as much as this program), the process grows by
// at most 32 MB, and the host gets in.

#include "connectors/NativeFrame.h"
#include "connectors/NativeMessagingBridge.h"
#include "connectors/NativeVersions.h"
#include "platform/Clock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <time.h>
#include <unistd.h>
#include <vector>

using namespace Quorvel;
using SteadyClock = std::chrono::steady_clock;

namespace {

constexpr int strangers = 8;
constexpr std::size_t floodPayload = 8'000'000;
constexpr auto idleMeasurement = std::chrono::milliseconds(300);
constexpr auto floodLength = std::chrono::seconds(3);
constexpr auto hostArrives = std::chrono::seconds(1);

double millisecondsSince(SteadyClock::time_point start)
{
    return std::chrono::duration<double, std::milli>(SteadyClock::now() - start).count();
}

double mainThreadCpuMs()
{
    timespec used {};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &used);
    return double(used.tv_sec) * 1e3 + double(used.tv_nsec) / 1e6;
}

// The peak resident size of this process so far, in MB.
double peakResidentMB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    }
    return 0;
}

int connectTo(quint16 port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd < 0 || ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
        std::fprintf(stderr, "bench_native_bridge_flood: connect: %s\n", std::strerror(errno));
        std::exit(2);
    }
    return fd;
}

bool sendAll(int fd, const std::string &bytes)
{
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t wrote = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return false;
        sent += std::size_t(wrote);
    }
    return true;
}

struct Stranger {
    int framesSent = 0;
    bool closedByBridge = false;
};

struct Lag {
    double p50 = 0;
    double p99 = 0;
    double max = 0;
    double stalledMs = 0; // the sum of every lag above 20 ms
};

// Ticks of a 1 ms timer on this thread until done() holds; each gap beyond 1 ms is lag.
template<typename Done> Lag measureLag(Done done)
{
    std::vector<double> lags;
    QElapsedTimer sinceTick;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        lags.push_back(std::max(0.0, double(sinceTick.nsecsElapsed()) / 1e6 - 1.0));
        sinceTick.restart();
        if (done())
            QCoreApplication::quit();
    });
    sinceTick.start();
    ticker.start();
    QCoreApplication::exec();
    Lag lag;
    if (lags.empty())
        return lag;
    for (const double each : lags)
        lag.stalledMs += each > 20 ? each : 0;
    std::sort(lags.begin(), lags.end());
    lag.p50 = lags[lags.size() / 2];
    lag.p99 = lags[std::min(lags.size() - 1, std::size_t(0.99 * double(lags.size())))];
    lag.max = lags.back();
    return lag;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // One warning per refused stranger is not what this program reports.
    QLoggingCategory::setFilterRules(QStringLiteral("quorvel.bridge*=false"));

    QTemporaryDir folder;
    NativeMessagingBridge bridge(Clock::system(), folder.path());
    bridge.start();
    if (!bridge.isListening()) {
        std::fprintf(stderr, "bench_native_bridge_flood: the bridge does not listen\n");
        return 2;
    }
    const quint16 port = bridge.port();
    QFile configuration(bridge.configurationFile());
    configuration.open(QIODevice::ReadOnly);
    const QString token = QJsonDocument::fromJson(configuration.readAll()).object().value("token").toString();
    const QByteArray hello
        = QJsonDocument(QJsonObject { { "bridgeAuth", token }, { "protocolVersion", NativeVersions::protocolVersion },
                            { "hostVersion", NativeVersions::hostVersion } })
              .toJson(QJsonDocument::Compact);
    const std::string helloFrame = NativeFrame::encode(std::string_view(hello.constData(), std::size_t(hello.size())));
    // A JSON string: valid JSON, and no hello.
    const std::string floodFrame = NativeFrame::encode('"' + std::string(floodPayload, 'x') + '"');

    const double idleCpuBefore = mainThreadCpuMs();
    const auto idleStart = SteadyClock::now();
    const Lag idle = measureLag([&] { return SteadyClock::now() - idleStart >= idleMeasurement; });
    const double idleBusyMs = mainThreadCpuMs() - idleCpuBefore;
    const double idleMs = millisecondsSince(idleStart);
    const double residentBefore = peakResidentMB();

    std::atomic<int> finished { 0 };
    std::vector<Stranger> results(strangers);
    double hostAdmittedAfterMs = -1;
    const double cpuBefore = mainThreadCpuMs();
    const auto floodStart = SteadyClock::now();
    const auto floodEnd = floodStart + floodLength;
    std::vector<std::thread> threads;
    for (int i = 0; i < strangers; ++i) {
        threads.emplace_back([&, i] {
            Stranger &stranger = results[std::size_t(i)];
            const int fd = connectTo(port);
            while (SteadyClock::now() < floodEnd && sendAll(fd, floodFrame))
                ++stranger.framesSent;
            stranger.closedByBridge = SteadyClock::now() < floodEnd;
            ::close(fd);
            ++finished;
        });
    }
    threads.emplace_back([&] {
        std::this_thread::sleep_until(floodStart + hostArrives);
        const auto start = SteadyClock::now();
        const int fd = connectTo(port);
        char header[NativeFrame::headerLength];
        // The first frame back is the handshake request: the hello has passed.
        if (sendAll(fd, helloFrame) && ::recv(fd, header, sizeof header, MSG_WAITALL) == sizeof header)
            hostAdmittedAfterMs = millisecondsSince(start);
        ::close(fd);
        ++finished;
    });
    const Lag flood = measureLag([&] { return finished == strangers + 1 && SteadyClock::now() >= floodEnd; });
    for (std::thread &thread : threads)
        thread.join();
    const double floodMs = millisecondsSince(floodStart);
    const double busyMs = mainThreadCpuMs() - cpuBefore;
    const double grewMB = peakResidentMB() - residentBefore;

    int closed = 0;
    int framesSent = 0;
    for (const Stranger &stranger : results) {
        closed += stranger.closedByBridge ? 1 : 0;
        framesSent += stranger.framesSent;
    }
    std::printf(
        "idle event loop:   lag p50 %6.2f ms  p99 %6.2f ms  max %7.2f ms  main thread busy %.0f ms of %.0f ms\n",
        idle.p50, idle.p99, idle.max, idleBusyMs, idleMs);
    std::printf("during the flood:  lag p50 %6.2f ms  p99 %6.2f ms  max %7.2f ms  main thread busy %.0f ms of %.0f ms, "
                "stalled for %.0f ms\n",
        flood.p50, flood.p99, flood.max, busyMs, floodMs, flood.stalledMs);
    std::printf("%d strangers: %d closed by the bridge, %d whole 8 MB frames sent\n", strangers, closed, framesSent);
    std::printf("real host admitted after %.1f ms; peak memory grew by %.1f MB\n", hostAdmittedAfterMs, grewMB);
    const bool met = flood.p99 <= 20 && grewMB <= 32 && hostAdmittedAfterMs >= 0;
    std::printf("p99 lag %.1f ms (target <= 20), memory +%.1f MB (target <= 32), host admitted: %s\n", flood.p99,
        grewMB, met ? "met" : "MISSED");
    // A missed target is a finding for the reader, not a failure of the run.
    return 0;
}
