#include "NativeHostRelay.h"

#include "FrameParts.h"

#include "connectors/NativeFrame.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace Quorvel {

namespace {

constexpr std::size_t readChunk = 65536;
// Stop reading a side while the other side has this much still to take: the slower peer sets the
// pace, and memory stays bounded by about two of the largest frames.
constexpr std::size_t laneHighWater = 1024 * 1024;
constexpr int flushTimeoutMs = 2000;

void logLine(const char *message, int error = 0)
{
    if (error != 0)
        std::fprintf(stderr, "QuorvelNativeHost: %s: %s\n", message, std::strerror(error));
    else
        std::fprintf(stderr, "QuorvelNativeHost: %s\n", message);
}

void setNonBlocking(int fd)
{
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
}

// A pipe holds 64 KiB by default, so a 1 MiB frame would cost sixteen wake-ups on each side of it;
// a larger pipe (up to what the system allows an ordinary user) takes a large frame in a few. A
// descriptor that is not a pipe, or a system that refuses, keeps what it has.
void enlargePipe(int fd)
{
    ::fcntl(fd, F_SETPIPE_SZ, int(laneHighWater));
}

} // namespace

char *NativeHostRelay::Lane::space(std::size_t size)
{
    if (start == end) {
        start = ready = end = 0;
    } else if (start > 0 && (start >= buffer.size() / 2 || buffer.size() - end < size)) {
        // Only the unwritten rest moves, and only once most of the buffer has been written.
        std::memmove(buffer.data(), buffer.data() + start, end - start);
        ready -= start;
        end -= start;
        start = 0;
    }
    if (buffer.size() - end < size)
        buffer.resize(end + size);
    return buffer.data() + end;
}

NativeHostRelay::Lane::Cut NativeHostRelay::Lane::cut(bool emptyEnds, bool splitsLarge)
{
    while (end - ready >= NativeFrame::headerLength) {
        const std::uint32_t length = NativeFrame::readLength(buffer.data() + ready);
        if (length > NativeFrame::maximumPayloadLength)
            return Cut::oversize;
        if (length == 0 && emptyEnds)
            return Cut::empty;
        if (end - ready - NativeFrame::headerLength < length)
            break;
        if (splitsLarge && length > NativeFrame::browserMessageLimit)
            splitAt(length);
        else
            ready += NativeFrame::headerLength + length;
    }
    return Cut::more;
}

void NativeHostRelay::Lane::splitAt(std::size_t length)
{
    // The parts are built beside the frame, then take its place; what follows it (the beginning of
    // the next frame at most) moves behind them.
    std::string parts;
    FrameParts::appendParts(
        std::string_view(buffer.data() + ready + NativeFrame::headerLength, length), std::to_string(++parted), parts);
    const std::size_t frameEnd = ready + NativeFrame::headerLength + length;
    const std::size_t rest = end - frameEnd;
    if (buffer.size() < ready + parts.size() + rest)
        buffer.resize(ready + parts.size() + rest);
    std::memmove(buffer.data() + ready + parts.size(), buffer.data() + frameEnd, rest);
    std::memcpy(buffer.data() + ready, parts.data(), parts.size());
    ready += parts.size();
    end = ready + rest;
}

std::size_t NativeHostRelay::Lane::wanted() const
{
    // A large frame is read in as few calls as the descriptor allows.
    if (end - ready < NativeFrame::headerLength)
        return readChunk;
    const std::size_t frame = NativeFrame::headerLength
        + std::min<std::size_t>(NativeFrame::readLength(buffer.data() + ready), NativeFrame::maximumPayloadLength);
    return std::max(readChunk, frame - (end - ready));
}

void NativeHostRelay::Lane::append(std::string_view bytes)
{
    std::memcpy(space(bytes.size()), bytes.data(), bytes.size());
    end += bytes.size();
}

NativeHostRelay::~NativeHostRelay()
{
    if (m_socket >= 0)
        ::close(m_socket);
}

bool NativeHostRelay::connect(std::uint16_t port)
{
    m_socket = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (m_socket < 0) {
        logLine("cannot create a socket", errno);
        return false;
    }
    const int one = 1;
    ::setsockopt(m_socket, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(m_socket, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0)
        return true;
    if (errno != EINPROGRESS) {
        logLine("cannot connect to Quorvel", errno);
        return false;
    }
    // A stale configuration file may name a port where nothing answers: give up after a few seconds
    // rather than hold the browser's port open while relaying nothing.
    pollfd waiting { m_socket, POLLOUT, 0 };
    int ready;
    do {
        ready = ::poll(&waiting, 1, int(connectTimeout.count()));
    } while (ready < 0 && errno == EINTR);
    if (ready <= 0) {
        logLine("Quorvel did not accept the connection in time");
        return false;
    }
    int error = 0;
    socklen_t length = sizeof error;
    if (::getsockopt(m_socket, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) {
        logLine("cannot connect to Quorvel", error != 0 ? error : errno);
        return false;
    }
    return true;
}

int NativeHostRelay::run(std::string_view hello)
{
    if (m_socket < 0)
        return hostFailed;
    setNonBlocking(m_input);
    setNonBlocking(m_output);
    enlargePipe(m_input);
    enlargePipe(m_output);

    // The hello goes first, before any byte of the browser; the application answers a wrong one by
    // closing the connection, which ends the host.
    m_toSocket.append(NativeFrame::encode(hello));
    m_toSocket.cut(false);
    if (!drain(m_socket, m_toSocket, true)) {
        logLine("cannot send the hello", errno);
        return hostFailed;
    }

    for (;;) {
        pollfd fds[3];
        nfds_t count = 0;
        const bool readInputNow = m_toSocket.pending() < laneHighWater;
        fds[count++] = pollfd { m_input, short(readInputNow ? POLLIN : 0), 0 };
        short socketEvents = m_toOutput.pending() < laneHighWater ? POLLIN : 0;
        if (m_toSocket.pending() > 0)
            socketEvents |= POLLOUT;
        fds[count++] = pollfd { m_socket, socketEvents, 0 };
        fds[count++] = pollfd { m_output, short(m_toOutput.pending() > 0 ? POLLOUT : 0), 0 };
        if (::poll(fds, count, -1) < 0) {
            if (errno == EINTR)
                continue;
            logLine("poll failed", errno);
            return hostFailed;
        }
        // The browser stopped reading: its side has ended.
        if (fds[2].revents & (POLLERR | POLLHUP))
            return hostEnded;
        if ((fds[2].revents & POLLOUT) && !drain(m_output, m_toOutput, false))
            return hostEnded;
        if (fds[1].revents & POLLOUT) {
            if (!drain(m_socket, m_toSocket, true))
                return hostEnded;
        }
        if (fds[1].revents & (POLLIN | POLLERR | POLLHUP)) {
            if (const int status = readSocket(); status >= 0) {
                flushBeforeExit();
                return status;
            }
        }
        if (fds[0].revents & (POLLIN | POLLERR | POLLHUP)) {
            if (const int status = readInput(); status >= 0) {
                flushBeforeExit();
                return status;
            }
        }
        // Send what the reads just queued without waiting for another turn of the loop.
        if (m_toSocket.pending() > 0 && !drain(m_socket, m_toSocket, true))
            return hostEnded;
        if (m_toOutput.pending() > 0 && !drain(m_output, m_toOutput, false))
            return hostEnded;
    }
}

int NativeHostRelay::readInput()
{
    const std::size_t wanted = m_toSocket.wanted();
    const ssize_t got = ::read(m_input, m_toSocket.space(wanted), wanted);
    if (got < 0)
        return errno == EAGAIN || errno == EINTR ? -1 : hostEnded;
    if (got == 0)
        return hostEnded; // the browser closed the port; a half frame goes nowhere
    m_toSocket.end += std::size_t(got);
    switch (m_toSocket.cut(true)) {
    case Lane::Cut::more:
        return -1;
    case Lane::Cut::empty:
        return hostEnded; // the browser's way of saying nothing more will come
    case Lane::Cut::oversize:
        logLine("the browser sent a frame above the size limit");
        return hostEnded;
    }
    return -1;
}

int NativeHostRelay::readSocket()
{
    const std::size_t wanted = m_toOutput.wanted();
    const ssize_t got = ::recv(m_socket, m_toOutput.space(wanted), wanted, 0);
    if (got < 0)
        return errno == EAGAIN || errno == EINTR ? -1 : hostEnded;
    if (got == 0)
        return hostEnded;
    m_toOutput.end += std::size_t(got);
    // An empty frame from the application is passed on like any other.
    if (m_toOutput.cut(false, true) == Lane::Cut::oversize) {
        logLine("Quorvel sent a frame above the size limit");
        return hostFailed;
    }
    return -1;
}

bool NativeHostRelay::drain(int fd, Lane &lane, bool socket)
{
    while (lane.pending() > 0) {
        const char *data = lane.buffer.data() + lane.start;
        const ssize_t wrote
            = socket ? ::send(fd, data, lane.pending(), MSG_NOSIGNAL) : ::write(fd, data, lane.pending());
        if (wrote < 0) {
            if (errno == EINTR)
                continue;
            return errno == EAGAIN || errno == EWOULDBLOCK;
        }
        lane.start += std::size_t(wrote);
    }
    return true;
}

void NativeHostRelay::flushBeforeExit()
{
    // Frames that arrived whole before a side ended still belong to the other side.
    for (;;) {
        pollfd fds[2];
        nfds_t count = 0;
        if (m_toSocket.pending() > 0)
            fds[count++] = pollfd { m_socket, POLLOUT, 0 };
        if (m_toOutput.pending() > 0)
            fds[count++] = pollfd { m_output, POLLOUT, 0 };
        if (count == 0)
            return;
        const int ready = ::poll(fds, count, flushTimeoutMs);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return;
        for (nfds_t i = 0; i < count; ++i) {
            if (fds[i].revents == 0)
                continue;
            Lane &lane = fds[i].fd == m_socket ? m_toSocket : m_toOutput;
            if (!drain(fds[i].fd, lane, fds[i].fd == m_socket) || fds[i].revents & (POLLERR | POLLHUP))
                lane.start = lane.ready;
        }
    }
}

} // namespace Quorvel
