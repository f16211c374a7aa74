// A large buffer's pages are faulted in on a second thread while it is filled: whatever the order
// the two threads meet the pages in, every byte the writer wrote stays as written, and a writer
// that stops early is not held up.

#include "model/LargeBuffers.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>

#include <algorithm>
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

// A buffer reserved to fill whole large pages takes in the pages around it, where its allocation's
// headers and whatever was written before it lie: those stay as they were too, and the container
// stays whole.
TEST(FreshPages, ABufferOfWholeLargePagesKeepsWhatCameBeforeIt)
{
    constexpr qsizetype size = 22 * 1024 * 1024 + 77;
    const QByteArray start("QUORVELSTATE1");
    QByteArray bytes = start;
    bytes.reserve(largePageCapacity(size));
    ASSERT_GE(bytes.capacity(), size);
    const char *place = bytes.constData();
    {
        const FreshPages pages(bytes.data() + start.size(), bytes.capacity() - start.size());
        bytes.resize(size);
        char *data = bytes.data();
        for (qsizetype at = start.size(); at < size; ++at)
            data[at] = patternAt(at);
    }
    EXPECT_EQ(bytes.constData(), place);
    EXPECT_EQ(bytes.size(), size);
    EXPECT_TRUE(bytes.startsWith(start));
    qsizetype wrong = 0;
    for (qsizetype at = start.size(); at < size; ++at)
        wrong += bytes[at] != patternAt(at) ? 1 : 0;
    EXPECT_EQ(wrong, 0);
    bytes.append("end");
    EXPECT_TRUE(bytes.endsWith("end"));

    constexpr qsizetype units = 10'000'019;
    QString text;
    text.reserve(largePageCapacity(units * qsizetype(sizeof(QChar))) / qsizetype(sizeof(QChar)));
    ASSERT_GE(text.capacity(), units);
    text.resize(units);
    {
        const FreshPages pages(text.data(), text.capacity() * qsizetype(sizeof(QChar)));
        std::fill(text.begin(), text.end(), QChar(u'я'));
    }
    EXPECT_EQ(text.count(QChar(u'я')), units);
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

namespace {

// A large buffer reserved on large pages begins on one and still fits its reserve, so that it is
// filled where it was reserved, never copied; what it held is moved along, and dropping the lead
// moves only where it starts. A small buffer begins where it is.
TEST(LargePages, ALargeBufferBeginsOnALargePageWithinItsReserve)
{
    constexpr qsizetype largePage = largePageRoom;
    const QByteArray start("QUORVELSTATE1");
    for (const qsizetype size : { qsizetype(4 << 20), qsizetype(22 * 1024 * 1024 + 77), qsizetype(largePage * 7 - 1) }) {
        SCOPED_TRACE(size);
        QByteArray bytes = start;
        const qsizetype lead = reserveOnLargePages(bytes, size);
        EXPECT_LT(lead, largePage);
        EXPECT_EQ(quintptr(bytes.constData() + lead) % largePage, 0u);
        ASSERT_LE(lead + size, bytes.capacity());
        EXPECT_TRUE(bytes.sliced(lead).startsWith(start));
        const char *place = bytes.constData() + lead;
        bytes.resize(lead + size);
        std::fill(bytes.begin() + lead + start.size(), bytes.end(), 'q');
        bytes.remove(0, lead);
        EXPECT_EQ(bytes.constData(), place);
        EXPECT_TRUE(bytes.startsWith(start));
        EXPECT_EQ(bytes.count('q'), size - start.size());

        QString text;
        const qsizetype textLead = reserveOnLargePages(text, size / 2);
        EXPECT_EQ(quintptr(text.constData() + textLead) % largePage, 0u);
        ASSERT_LE(textLead + size / 2, text.capacity());
    }
    QByteArray small = start;
    EXPECT_EQ(reserveOnLargePages(small, 64 * 1024), 0);
    EXPECT_TRUE(small.startsWith(start));
    const char some[8] = {};
    EXPECT_EQ(largePageLead(some + 1, 64 * 1024), 0) << "a small buffer begins where it is";
}

} // namespace
