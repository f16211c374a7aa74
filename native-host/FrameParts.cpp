#include "FrameParts.h"

#include "connectors/NativeFrame.h"

#include <array>
#include <charconv>
#include <cstring>
#include <vector>

namespace Quorvel::FrameParts {

namespace {

constexpr std::string_view opening = R"({"quorvelPart":{"id":")";
constexpr std::string_view afterID = R"(","index":)";
constexpr std::string_view afterIndex = R"(,"count":)";
constexpr std::string_view afterCount = R"(,"data":")";
constexpr std::string_view closing = R"("}})";
// The most digits an index or a count can take.
constexpr std::size_t numberRoom = 10;

// How many bytes each payload byte takes inside a JSON string: a quote, a backslash and the
// common control characters take two, the other control characters six (\u00XX), everything else
// (UTF-8 sequences included) stays as it is.
constexpr std::array<unsigned char, 256> escapedWidths = [] {
    std::array<unsigned char, 256> widths {};
    for (std::size_t c = 0; c < widths.size(); ++c)
        widths[c] = c < 0x20 ? 6 : 1;
    for (const unsigned char c : { '"', '\\', '\b', '\f', '\n', '\r', '\t' })
        widths[c] = 2;
    return widths;
}();

bool continues(unsigned char c)
{
    return (c & 0xC0) == 0x80;
}

char *put(char *to, std::string_view text)
{
    std::memcpy(to, text.data(), text.size());
    return to + text.size();
}

char *putNumber(char *to, std::size_t value)
{
    return std::to_chars(to, to + numberRoom, value).ptr;
}

char *putEscaped(char *to, std::string_view piece)
{
    static constexpr char hex[] = "0123456789abcdef";
    for (const char byte : piece) {
        const unsigned char c = static_cast<unsigned char>(byte);
        if (escapedWidths[c] == 1) {
            *to++ = byte;
            continue;
        }
        *to++ = '\\';
        switch (c) {
        case '"':
        case '\\':
            *to++ = byte;
            break;
        case '\b':
            *to++ = 'b';
            break;
        case '\f':
            *to++ = 'f';
            break;
        case '\n':
            *to++ = 'n';
            break;
        case '\r':
            *to++ = 'r';
            break;
        case '\t':
            *to++ = 't';
            break;
        default:
            to = put(to, "u00");
            *to++ = hex[c >> 4];
            *to++ = hex[c & 0xF];
        }
    }
    return to;
}

} // namespace

void appendParts(std::string_view payload, std::string_view id, std::string &out)
{
    const std::size_t wrapper = opening.size() + id.size() + afterID.size() + numberRoom + afterIndex.size()
        + numberRoom + afterCount.size() + closing.size();
    const std::size_t budget = partLimit - wrapper;

    // Where each part ends, and how long its data is once escaped.
    struct Piece {
        std::size_t end;
        std::size_t escaped;
    };
    std::vector<Piece> pieces;
    const auto *bytes = reinterpret_cast<const unsigned char *>(payload.data());
    std::size_t at = 0;
    do {
        std::size_t escaped = 0;
        std::size_t end = at;
        while (end < payload.size() && escaped + escapedWidths[bytes[end]] <= budget)
            escaped += escapedWidths[bytes[end++]];
        // A character is never cut in two: when the cut falls inside one, its lead byte and what
        // follows go to the next part (each such byte weighs one). Continuation bytes without a
        // lead are no text, and are cut where they are.
        if (end < payload.size() && continues(bytes[end])) {
            std::size_t lead = end;
            while (lead > at + 1 && end - lead < 3 && continues(bytes[lead]))
                --lead;
            if (bytes[lead] >= 0xC0) {
                escaped -= end - lead;
                end = lead;
            }
        }
        pieces.push_back({ end, escaped });
        at = end;
    } while (at < payload.size());

    // Each part's size is known but for the digits of its numbers: room is made for the most, and
    // what they leave unused is cut off at the end.
    std::size_t total = 0;
    for (const Piece &piece : pieces)
        total += NativeFrame::headerLength + wrapper + piece.escaped;
    const std::size_t first = out.size();
    out.resize(first + total);
    char *to = out.data() + first;
    at = 0;
    for (std::size_t index = 0; index < pieces.size(); ++index) {
        char *header = to;
        to += NativeFrame::headerLength;
        to = put(to, opening);
        to = put(to, id);
        to = put(to, afterID);
        to = putNumber(to, index);
        to = put(to, afterIndex);
        to = putNumber(to, pieces.size());
        to = put(to, afterCount);
        to = putEscaped(to, payload.substr(at, pieces[index].end - at));
        to = put(to, closing);
        NativeFrame::writeLength(header, std::uint32_t(to - header - NativeFrame::headerLength));
        at = pieces[index].end;
    }
    out.resize(std::size_t(to - out.data()));
}

} // namespace Quorvel::FrameParts
