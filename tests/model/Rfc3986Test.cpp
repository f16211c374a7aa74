#include "model/Rfc3986.h"

#include <gtest/gtest.h>

#include <QString>

using namespace Quorvel;
using namespace Qt::StringLiterals;

namespace {

std::string show(const std::optional<QStringView> &part)
{
    return part ? '"' + part->toString().toStdString() + '"' : std::string("(none)");
}

} // namespace

TEST(Rfc3986, AcceptedAddressesAreCutAsWritten)
{
    struct Row {
        QString text;
        std::optional<QString> scheme;
        std::optional<QString> host;
        std::optional<QString> port;
        QString path;
        std::optional<QString> query;
        std::optional<QString> fragment;
    };
    const std::nullopt_t none = std::nullopt;
    const Row rows[] = {
        // Hosts QUrl refuses, but the reg-name and IP literal rules allow.
        { u"http://-lead.example/"_s, u"http"_s, u"-lead.example"_s, none, u"/"_s, none, none },
        { u"http://a,b.example"_s, u"http"_s, u"a,b.example"_s, none, u""_s, none, none },
        { u"http://a..b"_s, u"http"_s, u"a..b"_s, none, u""_s, none, none },
        { u"http://EX%41MPLE.com/"_s, u"http"_s, u"EX%41MPLE.com"_s, none, u"/"_s, none, none },
        { u"http://[v1.x]/"_s, u"http"_s, u"[v1.x]"_s, none, u"/"_s, none, none },
        { u"http://[V1F.a:b!]"_s, u"http"_s, u"[V1F.a:b!]"_s, none, u""_s, none, none },
        // IPv6 at its limits: eight groups, seven around "::", a dotted quad as the last two.
        { u"http://[1:2:3:4:5:6:7:8]:8080/x"_s, u"http"_s, u"[1:2:3:4:5:6:7:8]"_s, u"8080"_s, u"/x"_s, none, none },
        { u"http://[1:2:3:4:5:6:7::]"_s, u"http"_s, u"[1:2:3:4:5:6:7::]"_s, none, u""_s, none, none },
        { u"http://[::2:3:4:5:6:7:8]"_s, u"http"_s, u"[::2:3:4:5:6:7:8]"_s, none, u""_s, none, none },
        { u"http://[::]"_s, u"http"_s, u"[::]"_s, none, u""_s, none, none },
        { u"http://[1:2:3:4:5:6:1.2.3.4]"_s, u"http"_s, u"[1:2:3:4:5:6:1.2.3.4]"_s, none, u""_s, none, none },
        { u"http://[::FFFF:255.0.10.249]"_s, u"http"_s, u"[::FFFF:255.0.10.249]"_s, none, u""_s, none, none },
        { u"http://[1:2:3:4:5::0.0.0.0]"_s, u"http"_s, u"[1:2:3:4:5::0.0.0.0]"_s, none, u""_s, none, none },
        { u"http://192.0.2.1:80"_s, u"http"_s, u"192.0.2.1"_s, u"80"_s, u""_s, none, none },
        { u"http://999.1.1.1"_s, u"http"_s, u"999.1.1.1"_s, none, u""_s, none, none }, // a reg-name
        { u"http://e.com:"_s, u"http"_s, u"e.com"_s, u""_s, u""_s, none, none },
        { u"http://u:p%40ss@e.com"_s, u"http"_s, u"e.com"_s, none, u""_s, none, none },
        { u"http:"_s, u"http"_s, none, none, u""_s, none, none },
        { u"http://"_s, u"http"_s, u""_s, none, u""_s, none, none },
        // Every character the query and fragment sets hold; "?" and "/" stay inside them.
        { u"HTTP+x.y-z://e.com/a:b@c;d=e/?q=/?:@!$&'()*+,;=-._~%2B#/?:@!$&'()*+,;=-._~"_s, u"HTTP+x.y-z"_s, u"e.com"_s,
            none, u"/a:b@c;d=e/"_s, u"q=/?:@!$&'()*+,;=-._~%2B"_s, u"/?:@!$&'()*+,;=-._~"_s },
        { u"http://e.com?"_s, u"http"_s, u"e.com"_s, none, u""_s, u""_s, none },
        { u"http://e.com#"_s, u"http"_s, u"e.com"_s, none, u""_s, none, u""_s },
        { u"mailto:Someone@Example.COM?subject=Hi"_s, u"mailto"_s, none, none, u"Someone@Example.COM"_s,
            u"subject=Hi"_s, none },
        { u"file:///home/a.html"_s, u"file"_s, u""_s, none, u"/home/a.html"_s, none, none },
        { u"about:blank"_s, u"about"_s, none, none, u"blank"_s, none, none },
        // Relative references.
        { u"//Host/p"_s, none, u"Host"_s, none, u"/p"_s, none, none },
        { u"a/b:c"_s, none, none, none, u"a/b:c"_s, none, none },
        { u"?q#f"_s, none, none, none, u""_s, u"q"_s, u"f"_s },
        { u""_s, none, none, none, u""_s, none, none },
    };
    for (const Row &row : rows) {
        const auto parts = Rfc3986::parseUriReference(row.text);
        ASSERT_TRUE(parts.has_value()) << row.text.toStdString();
        const auto same = [](const std::optional<QStringView> &actual, const std::optional<QString> &expected) {
            return actual.has_value() == expected.has_value() && (!actual || *actual == *expected);
        };
        EXPECT_TRUE(same(parts->scheme, row.scheme)) << row.text.toStdString() << " scheme " << show(parts->scheme);
        EXPECT_TRUE(same(parts->host, row.host)) << row.text.toStdString() << " host " << show(parts->host);
        EXPECT_TRUE(same(parts->port, row.port)) << row.text.toStdString() << " port " << show(parts->port);
        EXPECT_EQ(parts->path, row.path) << row.text.toStdString();
        EXPECT_TRUE(same(parts->query, row.query)) << row.text.toStdString() << " query " << show(parts->query);
        EXPECT_TRUE(same(parts->fragment, row.fragment))
            << row.text.toStdString() << " fragment " << show(parts->fragment);
    }
}

TEST(Rfc3986, RefusedAddresses)
{
    const std::pair<const char *, QString> rows[] = {
        { "non-ASCII host", u"HTTPS://Пример.РФ/?utm_source=x"_s },
        { "non-ASCII path", u"http://e.com/Путь"_s },
        { "non-ASCII query", u"http://e.com/?q=Значение"_s },
        { "non-ASCII fragment", u"http://e.com/#раздел"_s },
        { "non-ASCII user", u"http://Иван@e.com/"_s },
        { "character outside the basic plane", u"http://e.com/😀"_s },
        { "raw brackets in a query", u"http://e.com/?a[]=1"_s },
        { "raw closing bracket in a query", u"http://e.com/?a]"_s },
        { "second # in a fragment", u"http://e.com/#a#b"_s },
        { "nine groups in all around ::", u"http://[1:2:3:4:5:6:7:8::]/"_s },
        { "eight groups and :: before them", u"http://[::1:2:3:4:5:6:7:8]/"_s },
        { "nine groups", u"http://[1:2:3:4:5:6:7:8:9]/"_s },
        { "seven groups without ::", u"http://[1:2:3:4:5:6:7]/"_s },
        { "dotted quad and seven groups", u"http://[1:2:3:4:5:6:7:1.2.3.4]/"_s },
        { "two ::", u"http://[1::2::3]/"_s },
        { "three colons", u"http://[1:::2]/"_s },
        { "single leading colon", u"http://[:1:2:3:4:5:6:7]/"_s },
        { "single trailing colon", u"http://[1:2:3:4:5:6:7:]/"_s },
        { "five hex digits in a group", u"http://[12345::]/"_s },
        { "non-hex group", u"http://[::g]/"_s },
        { "dotted quad not last", u"http://[1.2.3.4::]/"_s },
        { "octet above 255", u"http://[::1.2.3.256]/"_s },
        { "octet with a leading zero", u"http://[::01.2.3.4]/"_s },
        { "three octets", u"http://[::1.2.3]/"_s },
        { "zone identifier", u"http://[fe80::1%25eth0]/"_s },
        { "empty brackets", u"http://[]/"_s },
        { "unclosed bracket", u"http://[::1/"_s },
        { "text after the literal", u"http://[::1]x/"_s },
        { "bracket inside a reg-name", u"http://a[b]/"_s },
        { "IPvFuture without version", u"http://[v.x]/"_s },
        { "IPvFuture without address", u"http://[v1.]/"_s },
        { "IPvFuture with an escape", u"http://[v1.%41]/"_s },
        { "letter in the port", u"http://e.com:8a/"_s },
        { "second colon in the authority", u"http://e.com:80:80/"_s },
        { "two @", u"http://a@b@c/"_s },
        { "escape with a non-hex digit", u"http://e.com/%zz"_s },
        { "cut escape", u"http://e.com/a%4"_s },
        { "escape in the scheme", u"ht%74p://e.com"_s },
        { "space in the host", u"http://exa mple.com/"_s },
        { "space in the path", u"http://e.com/a b"_s },
        { "backslash", u"http://e.com/a\\b"_s },
        { "braces, caret, pipe, quote, angle brackets, grave", u"http://e.com/{^|\"<>`}"_s },
        { "caret in a host", u"http://a^b/"_s },
        { "scheme starting with a digit", u"1http://e.com"_s },
        { "empty scheme", u"://e.com"_s },
        { "colon in the first segment of a relative path", u":a/b"_s },
    };
    for (const auto &[why, text] : rows)
        EXPECT_FALSE(Rfc3986::parseUriReference(text).has_value()) << why << ": " << text.toStdString();
}
