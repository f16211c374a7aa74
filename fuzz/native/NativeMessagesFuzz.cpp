// The first byte picks what reads the rest: the frame reader (fed in pieces whose sizes come from
// the input), the host hello check, the reply parser or the extension hello check.

#include "connectors/NativeFrame.h"
#include "connectors/NativeProtocol.h"

#include <QJsonDocument>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

using namespace Quorvel;

namespace {

// Unlike assert, this still checks in builds that define NDEBUG.
void require(bool condition)
{
    if (!condition)
        std::abort();
}

void readFrames(const char *data, std::size_t size)
{
    if (size == 0)
        return;
    // The first byte sets the piece size; the frames handed out must be the input's own bytes in order.
    const std::size_t piece = std::size_t(static_cast<unsigned char>(data[0])) + 1;
    // The size byte is no part of the stream: with 2 there and seven bytes after it, the reader
    // gets pieces of 3, 3 and 1.
    ++data;
    --size;
    NativeFrame::Reader reader;
    std::string handedOut;
    std::size_t fed = 0;
    bool refused = false;
    while (fed < size && !refused) {
        const std::size_t step = std::min(piece, size - fed);
        reader.append(data + fed, step);
        fed += step;
        NativeFrame::Reader::Frame frame;
        // One piece may complete several frames, so the reader is emptied before it is fed again.
        for (;;) {
            const auto status = reader.next(frame);
            if (status == NativeFrame::Reader::Status::needMore)
                break;
            if (status == NativeFrame::Reader::Status::oversize) {
                refused = true;
                break;
            }
            require(frame.payload.size() <= NativeFrame::maximumPayloadLength);
            require(NativeFrame::readLength(frame.bytes.data()) == frame.payload.size());
            handedOut.append(frame.bytes);
        }
    }
    // Each byte fed is either handed out or still buffered, even after a refusal: with 10 fed and
    // 7 handed out, 3 must remain. This also keeps the view below inside the input.
    require(handedOut.size() + reader.buffered() == fed);
    require(std::string_view(data, handedOut.size()) == handedOut);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size)
{
    if (size == 0)
        return 0;
    const char *data = reinterpret_cast<const char *>(bytes + 1);
    const std::size_t length = size - 1;
    const QByteArrayView payload(data, qsizetype(length));
    switch (bytes[0] % 4) {
    case 0:
        readFrames(data, length);
        break;
    case 1: {
        const auto check = NativeProtocol::checkHostHello(payload, QStringLiteral("TOKEN"));
        // The version matters only for an accepted hello; any other verdict passes.
        require(check.verdict != NativeProtocol::HostHelloCheck::Verdict::accepted
            || NativeProtocol::versionIsAtLeast(check.hostVersion, QStringLiteral("0.3.0")));
        break;
    }
    case 2: {
        const auto reply = NativeProtocol::parseReply(payload);
        // Holds both ways: an error reply carries an error, and no other kind does.
        require((reply.kind == NativeProtocol::Reply::Kind::error) == reply.error.has_value());
        break;
    }
    case 3: {
        // Bytes that are no JSON object give an empty object here, so the check must cope with
        // that too.
        const QJsonDocument document = QJsonDocument::fromJson(payload.toByteArray());
        try {
            const auto hello = NativeProtocol::checkExtensionHello(document.object());
            require(NativeProtocol::versionIsAtLeast(hello.extensionVersion, QStringLiteral("0.3.0")));
        } catch (const NativeBridgeError &error) {
            // Refusing is fine, but only as incompatible; an exception of another type escapes and
            // ends the run.
            require(error.kind() == NativeBridgeError::Kind::incompatible);
        }
        break;
    }
    }
    return 0;
}
