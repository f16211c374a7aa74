#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace Quorvel {

// Exit statuses a browser sees: 0 when one side ended normally, 1 when the host could not set up or
// reach the application.
enum HostExit : int { hostEnded = 0, hostFailed = 1 };

// Carries whole frames between the browser (standard input and output) and the application (one
// loopback TCP socket). It never decodes a payload: a frame leaves exactly as it came in, and a
// frame is passed on only once it is complete, so every byte written belongs to a whole frame. The
// one exception is a frame for the browser above what the browser takes from a host: it leaves as
// consecutive parts (FrameParts) that the extension joins. Single-threaded around poll().
class NativeHostRelay {
public:
    static constexpr std::chrono::milliseconds connectTimeout { 5000 };

    NativeHostRelay(int input, int output)
        : m_input(input)
        , m_output(output)
    {
    }
    ~NativeHostRelay();

    // Connects to the application's port. False (after a line on standard error) when nothing
    // accepted the connection in time.
    bool connect(std::uint16_t port);
    // Once connected: sends the hello payload first, then relays until one side ends. Returns the
    // exit status.
    int run(std::string_view hello);

private:
    // One direction. Bytes are read straight into the buffer; [start, ready) holds whole frames not
    // yet written, [ready, end) the beginning of the next frame. Frames leave from where they were
    // read, with no copy of our own; only the parts of a frame too large for the browser are built
    // beside it before they take its place.
    struct Lane {
        enum class Cut { more, empty, oversize };

        std::vector<char> buffer;
        std::size_t start = 0;
        std::size_t ready = 0;
        std::size_t end = 0;

        std::size_t pending() const { return ready - start; }
        char *space(std::size_t size);
        // Moves `ready` over every complete frame; stops at an empty frame when emptyEnds. With
        // splitsLarge, a frame above the browser's limit is replaced in place by its parts.
        Cut cut(bool emptyEnds, bool splitsLarge = false);
        // How much to read next: the rest of the frame under way, and at least a chunk.
        std::size_t wanted() const;
        void append(std::string_view bytes);

    private:
        // Replaces the complete frame at `ready`, of payload length `length`, by its parts.
        void splitAt(std::size_t length);
        // Frames sent as parts so far; the next one's number names its parts.
        std::uint64_t parted = 0;
    };

    // Reads what is there and marks the complete frames. Returns -1 to go on, otherwise the exit status.
    int readInput();
    int readSocket();
    // Writes as much as the descriptor takes. False when the descriptor failed.
    static bool drain(int fd, Lane &lane, bool socket);
    // Before exiting: gives the remaining whole frames a short while to reach their side.
    void flushBeforeExit();

    int m_input;
    int m_output;
    int m_socket = -1;
    Lane m_toSocket; // browser to application
    Lane m_toOutput; // application to browser
};

} // namespace Quorvel
