/*
 * Splits payloads of many shapes with FrameParts::appendParts and puts them together again with
 * joinParts, which also checks the size, order and envelope of each part. The payloads are chosen
 * for what makes cutting hard: escapes that grow, characters of several bytes at shifting offsets,
 * and requests with many or very long addresses.
 */
#include "FrameParts.h"
#include "JoinedParts.h"

#include "connectors/NativeFrame.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace Quorvel;
using namespace QuorvelTest;

namespace {

// A switch's request as the application sends it, with `count` rows whose addresses are `length`
// bytes long.
QByteArray planRequest(int count, int length)
{
    QJsonArray rows;
    for (int i = 0; i < count; ++i) {
        QString url = QStringLiteral("https://site%1.test/page?q=").arg(i);
        // The address is plain ASCII, so characters count as bytes: row 0 has 26 before the fill,
        // and a length of 150 adds 124 times 'a'. The length must not be less than what is already
        // there.
        url += QString(length - url.size(), QLatin1Char('a' + i % 26));
        rows.append(QJsonObject {
            { "url", url }, { "pinned", i < 3 }, { "role", i % 2 ? "session" : "core" }, { "active", i == 7 } });
    }
    const QJsonObject plan { { "modeID", "6D3F2A10-0000-4000-8000-00000000000A" },
        { "sourceModeID", "6D3F2A10-0000-4000-8000-00000000000B" }, { "strategy", "sleep" }, { "tabs", rows },
        { "sourceGlobalURLs", QJsonArray { "https://mail.test/" } } };
    return QJsonDocument(QJsonObject { { "id", "5C0F3E1A-2B4D-4C6E-8F00-112233445566" }, { "protocol", 2 },
                             { "method", "browser.applyPlan" }, { "params", plan } })
        .toJson(QJsonDocument::Compact);
}

// Adds whole copies of piece behind lead while they fit in size bytes, so the result can fall
// short: a four-byte piece behind "ab" with size 4 * limit stops at 4 * limit - 2.
QByteArray repeated(const QByteArray &piece, qsizetype size, const QByteArray &lead = {})
{
    QByteArray text = lead;
    while (text.size() + piece.size() <= size)
        text += piece;
    return text;
}

} // namespace

// Whatever the frame holds, its parts are each below the limit, carry text of their own (no
// character cut in two, every escape whole), follow each other in order and join to the frame.
TEST(FrameParts, SplitsAnyFrameIntoPartsThatJoinToIt)
{
    const qsizetype limit = qsizetype(NativeFrame::browserMessageLimit);
    const qsizetype largest = qsizetype(NativeFrame::maximumPayloadLength);
    struct Case {
        const char *name;
        QByteArray payload;
        int parts;
    };
    // The expected counts follow the escaped text, not the raw payload: 3 MiB of quotes and
    // backslashes become 6 MiB. The envelope of each part takes room too.
    const Case cases[] = {
        { "one byte above the browser's limit", QByteArray(limit + 1, 'x'), 2 },
        { "the largest frame", QByteArray(largest, 'x'), 9 },
        { "quotes and backslashes take two bytes each", repeated("\"\\", 3 * 1024 * 1024), 7 },
        { "control characters take up to six", repeated("\x01\n", 2 * 1024 * 1024), 9 },
        { "two-byte letters", repeated("я", limit + 5), 2 },
        { "three-byte signs one byte off", repeated("€", 3 * limit, "a"), 4 },
        { "four-byte pictures, the cut inside each in turn", repeated("😀", 4 * limit, "ab"), 5 },
        { "pictures behind one byte", repeated("😀", 4 * limit, "a"), 5 },
        { "pictures behind three bytes", repeated("😀", 4 * limit, "abc"), 5 },
        { "5,000 tabs of 150-byte addresses", planRequest(5000, 150), 2 },
        { "3,000 tabs of 300-byte addresses", planRequest(3000, 300), 2 },
        { "one 1.2 MB address", planRequest(1, 1200 * 1000), 2 },
        { "40 tabs of 32 KB addresses", planRequest(40, 32 * 1024), 2 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Text already in the buffer shows that appendParts adds to it and does not overwrite it;
        // the six bytes are skipped before joining.
        std::string out = "before";
        FrameParts::appendParts(std::string_view(c.payload.constData(), std::size_t(c.payload.size())), "17", out);
        ASSERT_EQ(out.substr(0, 6), "before");
        QString problem;
        const auto joined = joinParts(QByteArray::fromStdString(out.substr(6)), problem);
        ASSERT_TRUE(joined) << problem.toStdString();
        EXPECT_EQ(joined->id, "17");
        EXPECT_EQ(joined->count, c.parts);
        // Compared inside EXPECT_TRUE because a failing EXPECT_EQ would print both payloads, which
        // run to megabytes.
        EXPECT_TRUE(joined->text == c.payload);
        EXPECT_TRUE(joined->rest.isEmpty());
    }
}
