/*
 * Runs a table of addresses through addressTitle and checks both the exact title and the length
 * bound, empty titles included.
 */
#include "model/AddressTitle.h"

#include <gtest/gtest.h>

using namespace Quorvel;
using namespace Qt::StringLiterals;

// A tab known only by its address reads as where it leads: the host and path as written, never
// longer than the lists can show.
TEST(AddressTitle, IsTheHostAndPathAsWrittenBounded)
{
    // 301 characters, so the full title would be 306 with "a.com" in front. The cut row expects
    // addressTitleLimit - 1 of them plus the ellipsis, which counts towards the limit.
    const QString longPath = u"/"_s + QString(300, u'p');
    // Example.COM keeps its capitals although QUrl lower-cases a host, so a title rebuilt from a
    // parsed URL would fail that row.
    const struct {
        const char *name;
        QString address;
        QString title;
    } cases[] = {
        { "host and path", u"https://a.com/docs/start"_s, u"a.com/docs/start"_s },
        { "no path", u"https://a.com"_s, u"a.com"_s },
        { "a bare slash adds nothing", u"https://a.com/"_s, u"a.com"_s },
        { "a trailing slash stays", u"http://127.0.0.1/admin/"_s, u"127.0.0.1/admin/"_s },
        { "no port, query or fragment", u"http://127.0.0.1:8080/report?q=1&x=%20#top"_s, u"127.0.0.1/report"_s },
        { "host and path as written", u"HTTPS://Example.COM/Guide%20One"_s, u"Example.COM/Guide%20One"_s },
        { "an IP literal keeps its brackets", u"http://[::1]:3000/x"_s, u"[::1]/x"_s },
        { "a long address is cut", u"https://a.com"_s + longPath,
            QString(u"a.com"_s + longPath).first(addressTitleLimit - 1) + u"…"_s },
        { "no host, no title", u"mailto:someone@example.com"_s, QString() },
        { "no address, no title", u"a b"_s, QString() },
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(each.name);
        EXPECT_EQ(addressTitle(each.address), each.title);
        EXPECT_LE(addressTitle(each.address).size(), addressTitleLimit);
    }
}
