#pragma once

// The frame of both native messaging hops: a 4-byte little-endian payload length, then the
// payload (UTF-8 JSON text). Plain C++ with no Qt, because QuorvelNativeHost compiles this unit too
// and relays frames without ever decoding them.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Quorvel::NativeFrame {

inline constexpr std::size_t headerLength = 4;
// The largest payload a reader accepts; it checks the announced length before waiting for bytes.
inline constexpr std::uint32_t maximumPayloadLength = 8u * 1024u * 1024u;
// Chromium closes the port when a host sends it a message (payload) larger than this.
inline constexpr std::uint32_t browserMessageLimit = 1024u * 1024u;

std::uint32_t readLength(const char *header);
void writeLength(char *header, std::uint32_t length);

// Header and payload as one block, so a writer can hand the whole frame over in one send.
std::string encode(std::string_view payload);

// Cuts frames from the front of a growing byte buffer; what is left stays for the next read.
class Reader {
public:
    enum class Status {
        frame, // next() filled in a complete frame
        needMore, // the buffer ends inside a header or a payload
        oversize, // the announced length is above the limit; nothing more can be read
    };

    struct Frame {
        std::string_view bytes; // header and payload, exactly as received
        std::string_view payload; // the payload alone
    };

    void append(const char *data, std::size_t size);
    // The views stay valid until the next append() or clear().
    Status next(Frame &frame);
    // Bytes buffered and not yet handed out as a frame.
    std::size_t buffered() const { return m_buffer.size() - m_start; }
    void clear();

private:
    std::vector<char> m_buffer;
    std::size_t m_start = 0;
};

} // namespace Quorvel::NativeFrame
