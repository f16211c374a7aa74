/*
 * Tests framing in which a four-byte little-endian length precedes each payload. A table of byte
 * streams is fed to a fresh reader read by read, and the reader is drained after each one. The
 * payloads, the final status and the count of bytes still buffered must then match the table.
 * Separate tests pin the byte order and show that an oversize length blocks the reader until it is
 * cleared.
 */
#include "connectors/NativeFrame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Quorvel;
using Status = NativeFrame::Reader::Status;

namespace {

// Makes a length prefix alone, so a case can announce a payload that is cut short, over the limit
// or never sent.
std::string header(std::uint32_t length)
{
    std::string bytes(4, '\0');
    NativeFrame::writeLength(bytes.data(), length);
    return bytes;
}

struct ReadCase {
    const char *name;
    std::vector<std::string> reads; // what each read of the stream delivers
    std::vector<std::string> payloads; // frames cut, in order
    Status last; // what the reader says after the last frame
    std::size_t leftOver; // bytes kept for a later read
};

std::vector<ReadCase> readCases()
{
    const std::string a = NativeFrame::encode(R"({"id":"A","result":{}})");
    const std::string b = NativeFrame::encode(R"({"id":"B"})");
    const std::string big(NativeFrame::maximumPayloadLength, 'x');
    std::vector<ReadCase> cases;
    {
        ReadCase split { "one frame in several reads", {}, { R"({"id":"A","result":{}})" }, Status::needMore, 0 };
        // The frame has 26 bytes, 4 of length and 22 of payload: eight reads of three and a last
        // one of two, which alone completes it.
        for (std::size_t at = 0; at < a.size(); at += 3)
            split.reads.push_back(a.substr(at, 3)); // the header itself arrives in two pieces
        cases.push_back(split);
    }
    cases.push_back({ "several frames in one read", { a + b + a },
        { R"({"id":"A","result":{}})", R"({"id":"B"})", R"({"id":"A","result":{}})" }, Status::needMore, 0 });
    // The cut falls inside the second header, so two bytes must wait in the buffer after the first
    // frame is taken.
    cases.push_back({ "a frame and the start of the next", { a + b.substr(0, 2), b.substr(2) },
        { R"({"id":"A","result":{}})", R"({"id":"B"})" }, Status::needMore, 0 });
    cases.push_back(
        { "zero length is an empty frame", { header(0) + b }, { "", R"({"id":"B"})" }, Status::needMore, 0 });
    cases.push_back({ "exactly the limit is accepted", { header(NativeFrame::maximumPayloadLength), big }, { big },
        Status::needMore, 0 });
    // A header is not consumed before its payload is complete: 4 + 2 = 6 bytes stay buffered.
    cases.push_back({ "a header at the limit waits for its payload",
        { header(NativeFrame::maximumPayloadLength) + "xy" }, {}, Status::needMore, 6 });
    // The good frame in front is still delivered; the 4 left over are the refused header.
    cases.push_back({ "one byte above the limit is refused before its payload",
        { a + header(NativeFrame::maximumPayloadLength + 1) }, { R"({"id":"A","result":{}})" }, Status::oversize, 4 });
    // Read as a signed number this length would be -1 and pass a plain upper-limit check.
    cases.push_back({ "a length with the high bit set is refused", { header(0xFFFFFFFFu) }, {}, Status::oversize, 4 });
    cases.push_back({ "stream ends inside a header", { a + std::string("\x05\x00", 2) },
        { R"({"id":"A","result":{}})" }, Status::needMore, 2 });
    // The header promises 10 bytes and 5 arrive, so 4 + 5 = 9 are kept.
    cases.push_back({ "stream ends inside a payload", { header(10) + "12345" }, {}, Status::needMore, 9 });
    return cases;
}

} // namespace

TEST(NativeFrame, LengthIsLittleEndian)
{
    // The explicit size 7 is needed because the literal contains zero bytes, at the first of which
    // a plain C string would end.
    EXPECT_EQ(NativeFrame::encode("xyz"), std::string("\x03\x00\x00\x00xyz", 7));
    const char bytes[] = { 0x04, 0x03, 0x02, 0x01 };
    EXPECT_EQ(NativeFrame::readLength(bytes), 0x01020304u);
    EXPECT_EQ(header(0x800000), std::string("\x00\x00\x80\x00", 4));
}

TEST(NativeFrame, ReaderCutsFramesAtEveryEdge)
{
    for (const ReadCase &test : readCases()) {
        SCOPED_TRACE(test.name);
        NativeFrame::Reader reader;
        std::vector<std::string> payloads;
        std::string reassembled;
        Status status = Status::needMore;
        for (const std::string &read : test.reads) {
            reader.append(read.data(), read.size());
            NativeFrame::Reader::Frame frame;
            // One read can complete several frames, so next() is called until it returns something
            // else; that status is the one compared with the table.
            while ((status = reader.next(frame)) == Status::frame) {
                payloads.emplace_back(frame.payload);
                reassembled += frame.bytes;
                EXPECT_EQ(frame.bytes.substr(4), frame.payload);
            }
            if (status == Status::oversize)
                break;
        }
        EXPECT_EQ(payloads.size(), test.payloads.size());
        // The size check above does not stop the test, so the loop is bounded by the shorter list.
        // Comparing inside EXPECT_TRUE keeps a mismatch from printing a payload of maximum size.
        for (std::size_t i = 0; i < std::min(payloads.size(), test.payloads.size()); ++i)
            EXPECT_TRUE(payloads[i] == test.payloads[i]) << "frame " << i;
        EXPECT_EQ(status, test.last);
        EXPECT_EQ(reader.buffered(), test.leftOver);
        // The bytes handed out are the frames exactly as they came in.
        std::string expected;
        for (const std::string &payload : test.payloads)
            expected += NativeFrame::encode(payload);
        EXPECT_TRUE(reassembled == expected);
    }
}

TEST(NativeFrame, OversizeStaysRefusedWhateverFollows)
{
    NativeFrame::Reader reader;
    const std::string bad = header(NativeFrame::maximumPayloadLength + 1);
    reader.append(bad.data(), bad.size());
    const std::string more = NativeFrame::encode("{}");
    // A valid frame behind the bad header must not be found: without a usable length there is no
    // telling where the next frame starts.
    reader.append(more.data(), more.size());
    NativeFrame::Reader::Frame frame;
    EXPECT_EQ(reader.next(frame), Status::oversize);
    EXPECT_EQ(reader.next(frame), Status::oversize);
    // clear() also drops the valid frame queued behind the bad header, so it has to be appended
    // again.
    reader.clear();
    reader.append(more.data(), more.size());
    ASSERT_EQ(reader.next(frame), Status::frame);
    EXPECT_EQ(frame.payload, "{}");
}
