#include "model/URLNormalizationService.h"

#include <gtest/gtest.h>

#include <QTimeZone>

using namespace Quorvel;
using namespace Qt::StringLiterals;
using URLNormalizationService::deduplicated;
using URLNormalizationService::normalized;

namespace {

struct AddressCase {
    const char *why;
    QString input;
    QString expected;
};

void expectNormalized(const std::vector<AddressCase> &cases)
{
    for (const auto &row : cases) {
        EXPECT_EQ(normalized(row.input), row.expected) << row.why << ": " << row.input.toStdString();
        // The canonical form is a fixed point: saving a mode twice must not change it again.
        EXPECT_EQ(normalized(row.expected), row.expected) << row.why << " (again)";
    }
}

QDateTime at(qint64 seconds)
{
    return QDateTime::fromSecsSinceEpoch(1'740'000'000 + seconds, QTimeZone::utc());
}

BrowserTab tab(const QString &url, TabRole role = TabRole::session, const QString &title = u"Страница"_s)
{
    BrowserTab t;
    t.id = QUuid::createUuid();
    t.url = url;
    t.domain = u"old.example"_s;
    t.title = title;
    t.role = role;
    t.lastActiveAt = at(0);
    return t;
}

} // namespace

TEST(URLNormalization, WebAddresses)
{
    expectNormalized({
        { "capitals, default port, bare path, tracker, fragment",
            u"HTTP://EXAMPLE.COM:80/?utm_source=news&page=2#Top"_s, u"http://example.com?page=2#Top"_s },
        { "tracker names compared in lower case", u"https://e.com/list?UTM_Campaign=a&FBCLID=b&ref=c&utm=d&Gclid=e"_s,
            u"https://e.com/list?ref=c&utm=d"_s },
        { "every fixed tracker name",
            u"https://e.com/p?fbclid=1&gclid=1&dclid=1&msclkid=1&mc_cid=1&mc_eid=1&ref_src=1&ref_url=1"
            "&igshid=1&yclid=1&_hsenc=1&_hsmi=1&keep=1"_s,
            u"https://e.com/p?keep=1"_s },
        { "trackers without values", u"https://e.com/p?utm_source&id=5&fbclid"_s, u"https://e.com/p?id=5"_s },
        { "https keeps port 80", u"https://e.com:80/"_s, u"https://e.com:80"_s },
        { "http keeps port 443", u"http://e.com:443/a"_s, u"http://e.com:443/a"_s },
        { "https drops 443", u"https://e.com:443/a"_s, u"https://e.com/a"_s },
        { "port written with a leading zero is still the default", u"https://e.com:0443/a"_s, u"https://e.com/a"_s },
        { "other ports stay", u"http://host:8080/x"_s, u"http://host:8080/x"_s },
        { "empty port", u"http://e.com:/x"_s, u"http://e.com/x"_s },
        { "trailing slash of a longer path stays", u"https://e.com/docs/"_s, u"https://e.com/docs/"_s },
        { "only trackers: no question mark", u"https://e.com/a?utm_source=x"_s, u"https://e.com/a"_s },
        { "bare question mark", u"https://e.com/a?"_s, u"https://e.com/a"_s },
        { "empty fragment stays", u"https://e.com/?utm_source=a#"_s, u"https://e.com#"_s },
        { "user, password and fragment as written", u"http://User:Pa%40ss@Host.com/p#Frag"_s,
            u"http://User:Pa%40ss@host.com/p#Frag"_s },
        { "IP literal with default port", u"http://[::1]:80/x"_s, u"http://[::1]/x"_s },
        { "IP literal with its own port", u"http://[FE80::1]:8080"_s, u"http://[fe80::1]:8080"_s },
        { "white space around a web address", u" \tHTTPS://E.com/?utm_source=x \n"_s, u"https://e.com"_s },
        { "order and letter case of kept parameters", u"https://e.com/?B=2&utm_x=0&a=1&A=3"_s,
            u"https://e.com?B=2&a=1&A=3"_s },
    });
}

// Hosts that RFC 3986 allows though QUrl refuses them get the same treatment as any other; the
// host's escapes stay as written like the rest of the address.
TEST(URLNormalization, HostsTheRfcAllows)
{
    expectNormalized({
        { "leading hyphen", u"HTTP://-Lead.Example:80/?utm_source=x&a=1"_s, u"http://-lead.example?a=1"_s },
        { "comma", u"HTTPS://A,B.Example:443/p?fbclid=1#F"_s, u"https://a,b.example/p#F"_s },
        { "empty label", u"HTTP://A..B/"_s, u"http://a..b"_s },
        { "escape in the host", u"HTTP://EX%41MPLE.com:80/?utm_source=x"_s, u"http://ex%41mple.com"_s },
        { "escape with hex letters", u"http://Caf%C3%A9.Example/"_s, u"http://caf%C3%A9.example"_s },
        { "future IP literal", u"HTTP://[V1.X]:80/?gclid=1"_s, u"http://[v1.x]"_s },
        { "IPv6 with a dotted quad", u"HTTPS://[::FFFF:192.0.2.1]:443/a"_s, u"https://[::ffff:192.0.2.1]/a"_s },
    });
}

// Kept parameters, the path and the fragment come back exactly as written: re-encoding them could
// turn an escaped "+" into a space or an escaped "&" into a parameter separator.
TEST(URLNormalization, PercentEncodingIsKeptByteForByte)
{
    expectNormalized({
        { "escaped plus, ampersand, equals and space in values",
            u"https://e.com/search?q=a%2Bb&x=%26%3D&y=a+b&s=%20&utm_source=x"_s,
            u"https://e.com/search?q=a%2Bb&x=%26%3D&y=a+b&s=%20"_s },
        { "escapes of unreserved characters and slashes in the path", u"https://e.com/%7euser/a%2Fb%2B?k=v"_s,
            u"https://e.com/%7euser/a%2Fb%2B?k=v"_s },
        { "encoded tracker names", u"https://e.com/p?utm%5Fsource=x&FB%43LID=y&q=1"_s, u"https://e.com/p?q=1"_s },
        { "escaped tracker-looking value stays", u"https://e.com/p?q=utm_source%3Dx"_s,
            u"https://e.com/p?q=utm_source%3Dx"_s },
        { "empty pieces between separators", u"https://e.com/p?&a=1&&b=2&"_s, u"https://e.com/p?a=1&b=2"_s },
        { "only separators", u"https://e.com/p?&&#f"_s, u"https://e.com/p#f"_s },
        { "percent-encoded Cyrillic", u"https://e.com/%D0%BF%D1%83%D1%82%D1%8C?q=%D0%B7#%D1%84"_s,
            u"https://e.com/%D0%BF%D1%83%D1%82%D1%8C?q=%D0%B7#%D1%84"_s },
        { "Punycode host stays Punycode", u"https://XN--E1AFMKFD.XN--P1AI/"_s, u"https://xn--e1afmkfd.xn--p1ai"_s },
        { "fragment with a question mark and escapes", u"https://e.com/p#a?utm_source=x%20y"_s,
            u"https://e.com/p#a?utm_source=x%20y"_s },
    });
}

TEST(URLNormalization, OtherAddressesAreOnlyTrimmed)
{
    expectNormalized({
        { "about page with spaces around", u"  about:blank \n"_s, u"about:blank"_s },
        { "mailto", u" mailto:Someone@Example.COM?subject=Hi "_s, u"mailto:Someone@Example.COM?subject=Hi"_s },
        { "file", u"\tfile:///Home/Notes.html?utm_source=x "_s, u"file:///Home/Notes.html?utm_source=x"_s },
        { "ftp keeps case and trackers", u"ftp://Host.COM:21/x?utm_source=y"_s, u"ftp://Host.COM:21/x?utm_source=y"_s },
        { "browser page", u"CHROME://Settings/ "_s, u"CHROME://Settings/"_s },
        { "space inside does not parse", u" http://exa mple.com/?utm_source=x "_s,
            u"http://exa mple.com/?utm_source=x"_s },
        { "space in the path does not parse", u"HTTP://E.com/a b"_s, u"HTTP://E.com/a b"_s },
        { "bad escape", u"HTTPS://E.com/%zz"_s, u"HTTPS://E.com/%zz"_s },
        { "no host", u"http:/Path?utm_source=x"_s, u"http:/Path?utm_source=x"_s },
        { "empty host", u"http://"_s, u"http://"_s },
        { "no scheme", u"Example.com/?utm_source=x"_s, u"Example.com/?utm_source=x"_s },
        // RFC 3986 allows no raw character outside ASCII: such an address keeps its case and trackers
        // (its percent-encoded form is a web address like any other).
        { "Cyrillic host, path, query and fragment",
            u"https://Пример.РФ/Путь/документ?запрос=Значение&utm_medium=x#раздел"_s,
            u"https://Пример.РФ/Путь/документ?запрос=Значение&utm_medium=x#раздел"_s },
        { "Cyrillic host", u" HTTPS://Пример.РФ/?utm_source=x "_s, u"HTTPS://Пример.РФ/?utm_source=x"_s },
        { "raw brackets in the query", u"HTTP://E.com:80/?a[]=1&utm_source=x"_s,
            u"HTTP://E.com:80/?a[]=1&utm_source=x"_s },
        { "second # in the fragment", u"HTTP://E.com/?utm_source=x#a#b"_s, u"HTTP://E.com/?utm_source=x#a#b"_s },
        { "nine IPv6 groups", u"HTTP://[1:2:3:4:5:6:7:8::]:80/?utm_source=x"_s,
            u"HTTP://[1:2:3:4:5:6:7:8::]:80/?utm_source=x"_s },
        { "empty", u""_s, u""_s },
        { "only white space", u" \n "_s, u""_s },
    });
}

TEST(URLNormalization, DuplicatesFoldAtTheFirstPositionWithTheHighestRole)
{
    const QList<BrowserTab> input = {
        tab(u"https://Docs.example.com/page?utm_source=mail"_s, TabRole::session),
        tab(u"https://other.example.com/"_s, TabRole::temporary),
        tab(u"https://docs.example.com/page?fbclid=abc"_s, TabRole::global),
        tab(u"https://docs.example.com/page"_s, TabRole::core),
    };
    const QList<BrowserTab> result = deduplicated(input);
    ASSERT_EQ(result.size(), 2);
    EXPECT_EQ(result[0].id, input[0].id);
    EXPECT_EQ(result[0].url, u"https://docs.example.com/page"_s);
    EXPECT_EQ(result[0].domain, u"docs.example.com"_s);
    EXPECT_EQ(result[0].role, TabRole::global);
    EXPECT_TRUE(result[0].isPinned);
    EXPECT_EQ(result[1].id, input[1].id);
    EXPECT_EQ(result[1].url, u"https://other.example.com"_s);
}

TEST(URLNormalization, PinnedFollowsTheResultingRole)
{
    struct Row {
        TabRole kept;
        TabRole later;
        bool keptPinned;
        bool laterPinned;
        TabRole role;
        bool pinned;
    };
    const Row rows[] = {
        { TabRole::temporary, TabRole::session, true, true, TabRole::session, false },
        { TabRole::session, TabRole::temporary, false, false, TabRole::session, false },
        { TabRole::reference, TabRole::core, false, false, TabRole::core, true },
        { TabRole::core, TabRole::core, false, false, TabRole::core, true },
        { TabRole::global, TabRole::core, false, true, TabRole::global, true },
        { TabRole::session, TabRole::reference, true, false, TabRole::reference, false },
    };
    for (const auto &row : rows) {
        BrowserTab kept = tab(u"https://e.com/a"_s, row.kept);
        kept.isPinned = row.keptPinned;
        BrowserTab later = tab(u"https://e.com/a?gclid=1"_s, row.later);
        later.isPinned = row.laterPinned;
        const QList<BrowserTab> result = deduplicated({ kept, later });
        ASSERT_EQ(result.size(), 1);
        EXPECT_EQ(result[0].role, row.role) << int(row.kept) << "+" << int(row.later);
        EXPECT_EQ(result[0].isPinned, row.pinned) << int(row.kept) << "+" << int(row.later);
    }
}

TEST(URLNormalization, TitlesCompareUserPerceivedCharacters)
{
    const QString combining = u"e\u0301e\u0301e\u0301e\u0301e\u0301"_s; // 5 characters, 10 code units
    const QString flags = u"🇷🇺🇷🇺🇷🇺"_s; // 3 characters, 12 code units
    const std::tuple<QString, QString, QString> rows[] = {
        { u"Почта"_s, u"Входящ"_s, u"Входящ"_s },
        { u"Почта"_s, u"Входя"_s, u"Почта"_s },
        { u"Почта"_s, u""_s, u"Почта"_s },
        { u""_s, u"Почта"_s, u"Почта"_s },
        { u"Пятёрк"_s, combining, u"Пятёрк"_s },
        { u"abcd"_s, flags, u"abcd"_s },
        { u"ab"_s, flags, flags },
    };
    for (const auto &[keptTitle, laterTitle, expected] : rows) {
        const QList<BrowserTab> result = deduplicated({ tab(u"https://e.com/"_s, TabRole::session, keptTitle),
            tab(u"https://E.com"_s, TabRole::session, laterTitle) });
        ASSERT_EQ(result.size(), 1);
        EXPECT_EQ(result[0].title, expected) << keptTitle.toStdString() << " / " << laterTitle.toStdString();
    }
}

TEST(URLNormalization, MergeKeepsTheFirstTabsOwnFieldsAndFillsGaps)
{
    BrowserTab kept = tab(u"https://e.com/a?utm_source=x"_s);
    kept.browserNativeID = u"41"_s;
    kept.isSleeping = true;
    kept.estimatedMemoryMB = 200;
    kept.lastActiveAt = at(10);
    kept.customIconPath = u"/icons/kept.png"_s;
    kept.postponedUntil = at(500);

    BrowserTab later = tab(u"https://e.com/a"_s);
    later.browserNativeID = u"42"_s;
    later.estimatedMemoryMB = 50;
    later.lastActiveAt = at(99);
    later.groupName = u"Исследование"_s;
    later.customIconPath = u"/icons/later.png"_s;
    later.lastRestoredAt = at(7);

    BrowserTab earliest = tab(u"https://e.com/a#"_s); // a different address: the fragment is kept
    const QList<BrowserTab> result = deduplicated({ kept, later, earliest });
    ASSERT_EQ(result.size(), 2);
    const BrowserTab &merged = result[0];
    EXPECT_EQ(merged.id, kept.id);
    EXPECT_EQ(merged.browserNativeID, u"41"_s);
    EXPECT_TRUE(merged.isSleeping);
    EXPECT_EQ(merged.estimatedMemoryMB, 200);
    EXPECT_EQ(merged.postponedUntil, at(500));
    EXPECT_EQ(merged.lastRestoredAt, std::nullopt);
    EXPECT_EQ(merged.lastActiveAt, at(99));
    EXPECT_EQ(merged.groupName, u"Исследование"_s);
    EXPECT_EQ(merged.customIconPath, u"/icons/kept.png"_s);

    // The later time wins whichever tab holds it.
    later.lastActiveAt = at(1);
    EXPECT_EQ(deduplicated({ kept, later })[0].lastActiveAt, at(10));
}

TEST(URLNormalization, ListWithoutDuplicatesKeepsOrderAndCanonicalisesAddresses)
{
    const QList<BrowserTab> input = {
        tab(u"HTTPS://News.Example.com:443/?utm_medium=x"_s),
        tab(u" about:blank "_s),
        tab(u"ftp://Files.Example.COM/pub"_s),
        tab(u"http://[::1]:8080/status"_s),
        tab(u"https://Пример.рф/"_s),
        tab(u"HTTP://[V1.X]:80/p"_s),
        tab(u"http://EX%41MPLE.com/?utm_source=x"_s),
        tab(u"file:///home/user/a.html"_s),
    };
    const QList<BrowserTab> result = deduplicated(input);
    ASSERT_EQ(result.size(), input.size());
    const std::pair<QString, QString> expected[] = {
        { u"https://news.example.com"_s, u"news.example.com"_s },
        { u"about:blank"_s, u"old.example"_s },
        { u"ftp://Files.Example.COM/pub"_s, u"Files.Example.COM"_s },
        { u"http://[::1]:8080/status"_s, u"::1"_s },
        { u"https://Пример.рф/"_s, u"old.example"_s }, // refused by RFC 3986: not a web address
        { u"http://[v1.x]/p"_s, u"v1.x"_s },
        { u"http://ex%41mple.com"_s, u"ex%41mple.com"_s },
        { u"file:///home/user/a.html"_s, u"old.example"_s },
    };
    for (qsizetype i = 0; i < result.size(); ++i) {
        EXPECT_EQ(result[i].id, input[i].id);
        EXPECT_EQ(result[i].url, expected[i].first);
        EXPECT_EQ(result[i].domain, expected[i].second) << expected[i].first.toStdString();
    }
}

// A raw non-ASCII host is refused, so letter case tells these apart as it does for any address
// that is not a web address.
TEST(URLNormalization, RefusedAddressesFoldOnlyWhenEqualAfterTrimming)
{
    const QList<BrowserTab> result = deduplicated(
        { tab(u"http://Пример.рф/"_s), tab(u"http://пример.рф"_s), tab(u" http://Пример.рф/"_s, TabRole::core) });
    ASSERT_EQ(result.size(), 2);
    EXPECT_EQ(result[0].url, u"http://Пример.рф/"_s);
    EXPECT_EQ(result[0].role, TabRole::core);
    EXPECT_EQ(result[0].domain, u"old.example"_s);
    EXPECT_EQ(result[1].url, u"http://пример.рф"_s);
}

TEST(URLNormalization, InternalPagesFoldAfterTrimming)
{
    const QList<BrowserTab> result
        = deduplicated({ tab(u"about:blank"_s), tab(u"  about:blank"_s, TabRole::core), tab(u"about:Blank"_s) });
    ASSERT_EQ(result.size(), 2);
    EXPECT_EQ(result[0].role, TabRole::core);
    EXPECT_EQ(result[1].url, u"about:Blank"_s);
}

TEST(URLNormalization, EmptyListStaysEmpty)
{
    EXPECT_TRUE(deduplicated({}).isEmpty());
}
