/*
 * Turns payloads into length-prefixed frames and cuts them back out of a stream that arrives in
 * pieces of any size. Reader appends bytes at the back, while m_start marks how much of the front
 * has been handed out.
 */
#include "connectors/NativeFrame.h"

namespace Quorvel::NativeFrame {

std::uint32_t readLength(const char *header)
{
    // Unsigned, since a negative char would sign-extend into the higher bytes. Bytes 00 01 00 00
    // give 256.
    const auto *bytes = reinterpret_cast<const unsigned char *>(header);
    return std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 | std::uint32_t(bytes[2]) << 16
        | std::uint32_t(bytes[3]) << 24;
}

void writeLength(char *header, std::uint32_t length)
{
    for (std::size_t i = 0; i < headerLength; ++i)
        header[i] = char((length >> (8 * i)) & 0xFF);
}

std::string encode(std::string_view payload)
{
    std::string frame(headerLength + payload.size(), '\0');
    writeLength(frame.data(), std::uint32_t(payload.size()));
    frame.replace(headerLength, payload.size(), payload);
    return frame;
}

void Reader::append(const char *data, std::size_t size)
{
    // Drop what was handed out already before growing, so a long-lived buffer stays small while
    // each frame is copied only once on its way in.
    if (m_start > 0) {
        m_buffer.erase(m_buffer.begin(), m_buffer.begin() + std::ptrdiff_t(m_start));
        m_start = 0;
    }
    m_buffer.insert(m_buffer.end(), data, data + size);
}

Reader::Status Reader::next(Frame &frame)
{
    const std::size_t available = buffered();
    if (available < headerLength)
        return Status::needMore;
    const char *front = m_buffer.data() + m_start;
    const std::uint32_t length = readLength(front);
    // Consumes nothing, so further calls report oversize again until clear().
    if (length > maximumPayloadLength)
        return Status::oversize;
    // At least a header is buffered here, so the subtraction cannot wrap.
    if (available - headerLength < length)
        return Status::needMore;
    frame.bytes = std::string_view(front, headerLength + length);
    frame.payload = frame.bytes.substr(headerLength);
    // Only the offset moves; erasing here would invalidate the views just filled in.
    m_start += headerLength + length;
    return Status::frame;
}

void Reader::clear()
{
    m_buffer.clear();
    m_start = 0;
}

} // namespace Quorvel::NativeFrame
