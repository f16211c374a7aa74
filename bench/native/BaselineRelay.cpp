// The least a relay can do: copy bytes between standard input/output and a loopback socket with no
// framing at all. The native host benchmark measures it beside the real host.
// Usage: native_baseline_relay PORT

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Loops because one write may accept only part of the bytes: if 65536 are asked for and 40000 go
// out, the next pass sends the remaining 25536.
bool writeAll(int fd, const char *data, ssize_t size)
{
    while (size > 0) {
        const ssize_t wrote = ::write(fd, data, std::size_t(size));
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return false;
        data += wrote;
        size -= wrote;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2)
        return 2;
    // With the signal ignored, writing to a closed peer returns an error that ends the loop below
    // with status 0, instead of killing the process.
    std::signal(SIGPIPE, SIG_IGN);
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    // Without TCP_NODELAY, small frames could wait for earlier data to be acknowledged, which
    // would inflate the measured round trip.
    const int one = 1;
    ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(std::uint16_t(std::atoi(argv[1])));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(socket, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0)
        return 1;
    // Both directions share this buffer, since each chunk is written out in full before the next
    // read.
    static char buffer[65536];
    for (;;) {
        pollfd fds[2] = { { STDIN_FILENO, POLLIN, 0 }, { socket, POLLIN, 0 } };
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return 1;
        }
        // Tests for any event, not just POLLIN: a hang-up without data must also reach read, whose
        // result of 0 ends the relay.
        if (fds[0].revents) {
            const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
            if (got <= 0 || !writeAll(socket, buffer, got))
                return 0;
        }
        if (fds[1].revents) {
            const ssize_t got = ::read(socket, buffer, sizeof buffer);
            if (got <= 0 || !writeAll(STDOUT_FILENO, buffer, got))
                return 0;
        }
    }
}
