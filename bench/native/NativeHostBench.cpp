// Measures QuorvelNativeHost as the road of every request: small-frame round trips (application ->
// host -> extension -> host -> application) and 1 MiB frames in each direction, between a loopback
// peer (this program, as the application) and a pipe peer (this program, as the browser). A plain
// byte copier runs the same loops in the same run as the baseline. The 8 MiB frames the host sends
// the browser as parts are timed too, for the record: the copier has no such work to compare with.
//
// Targets: throughput at least 0.9 of the baseline's, median round trip within 1.2 times the
// baseline's.

#include "FrameParts.h"

#include "connectors/NativeFrame.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

using namespace Quorvel;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int warmUpTrips = 200;
constexpr int measuredTrips = 5000;
// 1 MiB: the largest frame the browser takes whole, which the host passes on untouched.
constexpr std::size_t bigPayload = NativeFrame::browserMessageLimit;
constexpr int bigFrames = 128;
constexpr int largeFrames = 8;
constexpr int throughputRuns = 5;

[[noreturn]] void fail(const char *what)
{
    std::fprintf(stderr, "bench_native_host: %s: %s\n", what, std::strerror(errno));
    std::exit(2);
}

void writeAll(int fd, const char *data, std::size_t size)
{
    while (size > 0) {
        const ssize_t wrote = ::write(fd, data, size);
        if (wrote < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (wrote <= 0)
            fail("write");
        data += wrote;
        size -= std::size_t(wrote);
    }
}

void readExactly(int fd, char *data, std::size_t size)
{
    while (size > 0) {
        const ssize_t got = ::read(fd, data, size);
        if (got < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (got <= 0)
            fail("read");
        data += got;
        size -= std::size_t(got);
    }
}

// Reads one whole frame into buffer.
void readFrame(int fd, std::string &buffer)
{
    char header[NativeFrame::headerLength];
    readExactly(fd, header, sizeof header);
    buffer.resize(NativeFrame::headerLength + NativeFrame::readLength(header));
    std::memcpy(buffer.data(), header, sizeof header);
    readExactly(fd, buffer.data() + NativeFrame::headerLength, buffer.size() - NativeFrame::headerLength);
}

struct Relay {
    pid_t pid = -1;
    int input = -1; // the relay's standard input, written by the browser side
    int output = -1; // the relay's standard output, read by the browser side
    int socket = -1; // the application side of its connection
};

Relay launch(const std::string &program, const std::vector<std::string> &arguments, int listener)
{
    int toChild[2];
    int fromChild[2];
    if (::pipe2(toChild, O_CLOEXEC) != 0 || ::pipe2(fromChild, O_CLOEXEC) != 0)
        fail("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toChild[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fromChild[1], STDOUT_FILENO);
    std::vector<char *> argv { const_cast<char *>(program.c_str()) };
    for (const std::string &argument : arguments)
        argv.push_back(const_cast<char *>(argument.c_str()));
    argv.push_back(nullptr);
    Relay relay;
    if (posix_spawn(&relay.pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0)
        fail("spawn");
    posix_spawn_file_actions_destroy(&actions);
    ::close(toChild[0]);
    ::close(fromChild[1]);
    relay.input = toChild[1];
    relay.output = fromChild[0];
    relay.socket = ::accept(listener, nullptr, nullptr);
    if (relay.socket < 0)
        fail("accept");
    const int one = 1;
    ::setsockopt(relay.socket, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return relay;
}

int finish(Relay &relay)
{
    ::close(relay.input);
    ::close(relay.socket);
    ::close(relay.output);
    int status = 0;
    ::waitpid(relay.pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct Figures {
    double p50Microseconds = 0;
    double p99Microseconds = 0;
    double toBrowserMBps = 0;
    double toApplicationMBps = 0;
    double partsMBps = 0; // frames of the largest size, to the browser as parts
};

double percentile(std::vector<double> values, double fraction)
{
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, std::size_t(fraction * double(values.size())))];
}

// Sends `count` copies of frame into `to` while reading as many back from `from` (`back` bytes in
// all, as many as sent by default), in one poll loop so neither side of the relay stalls the other.
// The rate counts the bytes sent.
double streamMBps(int to, int from, const std::string &frame, int count, std::size_t back = 0)
{
    const int toFlags = ::fcntl(to, F_GETFL);
    const int fromFlags = ::fcntl(from, F_GETFL);
    ::fcntl(to, F_SETFL, toFlags | O_NONBLOCK);
    ::fcntl(from, F_SETFL, fromFlags | O_NONBLOCK);
    const std::size_t total = frame.size() * std::size_t(count);
    const std::size_t expected = back == 0 ? total : back;
    std::size_t sent = 0;
    std::size_t received = 0;
    std::vector<char> sink(1 << 20);
    const auto start = Clock::now();
    while (received < expected) {
        pollfd fds[2] = { { from, POLLIN, 0 }, { to, short(sent < total ? POLLOUT : 0), 0 } };
        if (::poll(fds, 2, 10000) <= 0)
            fail("stream stalled");
        if (fds[1].revents & POLLOUT) {
            const std::size_t at = sent % frame.size();
            const ssize_t wrote = ::write(to, frame.data() + at, frame.size() - at);
            if (wrote > 0)
                sent += std::size_t(wrote);
        }
        if (fds[0].revents & (POLLIN | POLLHUP)) {
            const ssize_t got = ::read(from, sink.data(), sink.size());
            if (got == 0)
                fail("stream ended");
            if (got > 0)
                received += std::size_t(got);
        }
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    ::fcntl(to, F_SETFL, toFlags);
    ::fcntl(from, F_SETFL, fromFlags);
    return double(total) / seconds / 1e6;
}

void measureRoundTrips(Relay &relay, Figures &figures)
{
    const std::string request = NativeFrame::encode(
        R"({"id":"5C0F3E1A-2B4D-4C6E-8F00-112233445566","method":"browser.activateTab","params":{"nativeID":"1234"},"protocol":2})");
    std::string buffer;
    std::vector<double> trips;
    trips.reserve(measuredTrips);
    for (int i = 0; i < warmUpTrips + measuredTrips; ++i) {
        const auto start = Clock::now();
        writeAll(relay.socket, request.data(), request.size());
        readFrame(relay.output, buffer);
        writeAll(relay.input, buffer.data(), buffer.size()); // the extension answers with the same bytes
        readFrame(relay.socket, buffer);
        const auto elapsed = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
        if (buffer != request)
            fail("round trip changed the frame");
        if (i >= warmUpTrips)
            trips.push_back(elapsed);
    }
    figures.p50Microseconds = percentile(trips, 0.50);
    figures.p99Microseconds = percentile(trips, 0.99);
}

// The machine is shared with whatever else runs; each relay streams several times, taking turns
// with the other, and the median run counts.
void measureThroughput(Relay &host, Relay &baseline, Figures &hostFigures, Figures &baselineFigures)
{
    const std::string big = NativeFrame::encode(std::string(bigPayload, 'x'));
    std::vector<double> hostToBrowser, hostToApplication, baselineToBrowser, baselineToApplication;
    for (int run = 0; run < throughputRuns; ++run) {
        hostToBrowser.push_back(streamMBps(host.socket, host.output, big, bigFrames));
        baselineToBrowser.push_back(streamMBps(baseline.socket, baseline.output, big, bigFrames));
        hostToApplication.push_back(streamMBps(host.input, host.socket, big, bigFrames));
        baselineToApplication.push_back(streamMBps(baseline.input, baseline.socket, big, bigFrames));
    }
    // The largest frame leaves as parts, named by the host's count of such frames: 1, 2, … The
    // parts of a frame whose number has more digits are longer by that much each.
    const std::string largest = NativeFrame::encode(std::string(NativeFrame::maximumPayloadLength, 'x'));
    std::string parts;
    FrameParts::appendParts(std::string_view(largest).substr(NativeFrame::headerLength), "1", parts);
    const std::size_t partCount = std::size_t(std::count(parts.begin(), parts.end(), '{')) / 2;
    std::vector<double> partsRuns;
    std::size_t parted = 0;
    for (int run = 0; run < throughputRuns; ++run) {
        std::size_t back = 0;
        for (int frame = 0; frame < largeFrames; ++frame)
            back += parts.size() + partCount * (std::to_string(++parted).size() - 1);
        partsRuns.push_back(streamMBps(host.socket, host.output, largest, largeFrames, back));
    }
    hostFigures.partsMBps = percentile(partsRuns, 0.5);
    hostFigures.toBrowserMBps = percentile(hostToBrowser, 0.5);
    hostFigures.toApplicationMBps = percentile(hostToApplication, 0.5);
    baselineFigures.toBrowserMBps = percentile(baselineToBrowser, 0.5);
    baselineFigures.toApplicationMBps = percentile(baselineToApplication, 0.5);
}

void print(const char *name, const Figures &f)
{
    std::printf(
        "%-22s round trip p50 %7.1f us  p99 %7.1f us   1 MiB frames: to browser %7.0f MB/s, to app %7.0f MB/s\n", name,
        f.p50Microseconds, f.p99Microseconds, f.toBrowserMBps, f.toApplicationMBps);
}

} // namespace

int main(int argc, char **argv)
{
    std::signal(SIGPIPE, SIG_IGN);
    const std::filesystem::path bin = std::filesystem::canonical("/proc/self/exe").parent_path();
    (void)argc;
    (void)argv;

    // A private data folder holding the configuration file the host reads.
    char folderTemplate[] = "/tmp/quorvel-bench-XXXXXX";
    const char *root = ::mkdtemp(folderTemplate);
    if (!root)
        fail("mkdtemp");
    const std::string dataHome = std::string(root) + "/data";
    std::filesystem::create_directories(dataHome + "/Quorvel");
    ::setenv("XDG_DATA_HOME", dataHome.c_str(), 1);

    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 || ::listen(listener, 4) != 0)
        fail("listen");
    socklen_t length = sizeof address;
    ::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length);
    const int port = ntohs(address.sin_port);
    const std::string configuration = dataHome + "/Quorvel/native-bridge.json";
    std::ofstream(configuration) << R"({"appVersion":"bench","pid":1,"port":)" << port
                                 << R"(,"protocolVersion":2,"token":"BENCH"})";
    // The host reads only a file that nobody but its owner may write, whatever the umask made of it.
    std::filesystem::permissions(
        configuration, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    Relay host = launch(
        (bin / "QuorvelNativeHost").string(), { "chrome-extension://imhmigbbfnibdobedaklnnjhlfcpjhmn/" }, listener);
    std::string hello;
    readFrame(host.socket, hello);
    Relay baseline = launch((bin / "native_baseline_relay").string(), { std::to_string(port) }, listener);

    Figures hostFigures;
    Figures baselineFigures;
    measureRoundTrips(host, hostFigures);
    measureRoundTrips(baseline, baselineFigures);
    measureThroughput(host, baseline, hostFigures, baselineFigures);
    const int hostStatus = finish(host);
    finish(baseline);

    std::filesystem::remove_all(root);

    print("QuorvelNativeHost", hostFigures);
    print("baseline byte copier", baselineFigures);
    std::printf("QuorvelNativeHost      8 MiB frames to browser as parts: %7.0f MB/s\n", hostFigures.partsMBps);
    const double throughputRatio = std::min(hostFigures.toBrowserMBps / baselineFigures.toBrowserMBps,
        hostFigures.toApplicationMBps / baselineFigures.toApplicationMBps);
    const double latencyRatio = hostFigures.p50Microseconds / baselineFigures.p50Microseconds;
    const bool met = throughputRatio >= 0.9 && latencyRatio <= 1.2;
    std::printf("throughput %.2fx of baseline (target >= 0.90), p50 round trip %.2fx (target <= 1.20): %s\n",
        throughputRatio, latencyRatio, met ? "met" : "MISSED");
    std::printf("host exit status after its input closed: %d\n", hostStatus);
    // A missed target is a finding for the reader, not a failure of the run.
    return 0;
}
