// A large buffer's pages are faulted in on a second thread while it is filled: whatever the order
// the two threads meet the pages in, every byte the writer wrote stays as written, and a writer
// that stops early is not held up.

#include "model/LargeBuffers.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Quorvel;

namespace {

char patternAt(qsizetype at)
{
    return char((at * 31) % 251);
}

} // namespace

TEST(FreshPages, EveryByteWrittenWhileThePagesAreFaultedInStays)
{
    constexpr qsizetype size = 48 * 1024 * 1024 + 123;
    for (const qsizetype filled : { size, size / 4, qsizetype(0) }) {
        SCOPED_TRACE(testing::Message() << "filled " << filled << " of " << size);
        const auto buffer = std::make_unique_for_overwrite<char[]>(std::size_t(size));
        {
            const FreshPages pages(buffer.get(), size);
            for (qsizetype at = 0; at < filled; ++at)
                buffer[at] = patternAt(at);
        }
        qsizetype wrong = 0;
        for (qsizetype at = 0; at < filled; ++at)
            wrong += buffer[at] != patternAt(at) ? 1 : 0;
        EXPECT_EQ(wrong, 0);
    }
}

TEST(FreshPages, SmallOrMissingBuffersAreLeftAlone)
{
    char small[64] = {};
    {
        const FreshPages pages(small, sizeof small);
        const FreshPages none(nullptr, 64 * 1024 * 1024);
    }
    for (const char c : small)
        EXPECT_EQ(c, 0);
}
