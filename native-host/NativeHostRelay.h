#pragma once

#include "connectors/NativeFrame.h"

#include <chrono>
#include <cstdint>
#include <string>

namespace Quorvel {

// Exit statuses a browser sees: 0 when one side ended normally, 1 when the host could not set up or
// reach the application.
enum HostExit : int { hostEnded = 0, hostFailed = 1 };


// Carries whole frames between the browser (standard input and output) and the application (one
// loopback TCP socket). It never decodes a payload: a frame leaves exactly as it came in, and every
// byte written to standard output belongs to a complete frame. Single-threaded around poll().
class NativeHostRelay {
public:
    static constexpr std::chrono::milliseconds connectTimeout{5000};

    NativeHostRelay(int input, int output) : m_input(input), m_output(output) {}
    ~NativeHostRelay();

    // Connects to the application's port, sends the hello payload first, then relays until one side
    // ends. Returns the exit status.
    int run(std::uint16_t port, std::string_view hello);

private:
    // Bytes waiting for a writable descriptor; only whole frames are ever appended.
    struct Outbox {
        std::string bytes;
        std::size_t start = 0;
        std::size_t pending() const { return bytes.size() - start; }
        void append(std::string_view data);
    };

    bool connectSocket(std::uint16_t port);
    // Reads what is there from one side and moves every complete frame to the other side's outbox.
    // Returns -1 to go on, otherwise the exit status.
    int readInput();
    int readSocket();
    // Writes as much as the descriptor takes. False when the descriptor failed.
    static bool drain(int fd, Outbox &outbox, bool socket);
    // Before exiting: gives the remaining whole frames a short while to reach their side.
    void flushBeforeExit();

    int m_input;
    int m_output;
    int m_socket = -1;
    NativeFrame::Reader m_fromInput;
    NativeFrame::Reader m_fromSocket;
    Outbox m_toSocket;
    Outbox m_toOutput;
};

} // namespace Quorvel
