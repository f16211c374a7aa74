#include "model/Rfc3986.h"

#include <QString>
#include <QStringTokenizer>

#include <array>
#include <string_view>

namespace Quorvel::Rfc3986 {

namespace {

// What each ASCII character may be, one bit per character set of the grammar. Every set that
// admits escapes ("%" HEXDIG HEXDIG) is built on unreserved and sub-delims; nothing outside ASCII
// belongs to any set, so a raw non-ASCII character is refused wherever it stands.
enum CharSet : quint8 {
    Alpha = 1 << 0,
    Digit = 1 << 1,
    HexDigit = 1 << 2,
    SchemeChar = 1 << 3, // ALPHA / DIGIT / "+" / "-" / "."
    RegNameChar = 1 << 4, // unreserved / sub-delims
    UserInfoChar = 1 << 5, // reg-name characters and ":"
    PathChar = 1 << 6, // pchar and "/"
    QueryChar = 1 << 7, // pchar, "/" and "?"; fragments use the same set
};

constexpr std::array<quint8, 128> makeCharSets()
{
    std::array<quint8, 128> sets {};
    const auto add = [&sets](std::string_view characters, quint8 set) {
        for (const char c : characters)
            sets[std::size_t(c)] |= set;
    };
    constexpr std::string_view alpha = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    constexpr std::string_view digit = "0123456789";
    constexpr std::string_view unreservedMarks = "-._~";
    constexpr std::string_view subDelims = "!$&'()*+,;=";
    constexpr quint8 fromRegName = RegNameChar | UserInfoChar | PathChar | QueryChar;
    add(alpha, Alpha | SchemeChar | fromRegName);
    add(digit, Digit | SchemeChar | fromRegName);
    add("ABCDEFabcdef0123456789", HexDigit);
    add("+-.", SchemeChar);
    add(unreservedMarks, fromRegName);
    add(subDelims, fromRegName);
    add(":", UserInfoChar | PathChar | QueryChar);
    add("@/", PathChar | QueryChar);
    add("?", QueryChar);
    return sets;
}

constexpr std::array<quint8, 128> charSets = makeCharSets();

bool isIn(QChar c, CharSet set)
{
    return c.unicode() < charSets.size() && (charSets[c.unicode()] & set) != 0;
}

// Every character belongs to `set` or starts a well-formed escape.
bool isEncodedText(QStringView text, CharSet set)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'%') {
            if (i + 2 >= text.size() || !isIn(text[i + 1], HexDigit) || !isIn(text[i + 2], HexDigit))
                return false;
            i += 2;
        } else if (!isIn(text[i], set)) {
            return false;
        }
    }
    return true;
}

bool isPlainText(QStringView text, CharSet set)
{
    for (const QChar c : text) {
        if (!isIn(c, set))
            return false;
    }
    return true;
}

bool isScheme(QStringView text)
{
    return !text.isEmpty() && isIn(text.front(), Alpha) && isPlainText(text, SchemeChar);
}

// dec-octet: 0 to 255 in decimal without a leading zero.
bool isDecOctet(QStringView text)
{
    if (text.isEmpty() || text.size() > 3 || !isPlainText(text, Digit))
        return false;
    if (text.size() > 1 && text.front() == u'0')
        return false;
    return text.toInt() <= 255;
}

bool isIPv4Address(QStringView text)
{
    qsizetype octets = 0;
    for (const QStringView octet : text.tokenize(u'.')) {
        if (++octets > 4 || !isDecOctet(octet))
            return false;
    }
    return octets == 4;
}

bool isH16(QStringView text)
{
    return !text.isEmpty() && text.size() <= 4 && isPlainText(text, HexDigit);
}

// Counts the 16-bit groups of one side of "::", or returns -1 when the side is malformed. A
// dotted quad may only close the address and then stands for two groups.
int groupCount(QStringView side, bool mayEndInIPv4)
{
    if (side.isEmpty())
        return 0;
    int groups = 0;
    qsizetype start = 0;
    while (true) {
        const qsizetype colon = side.indexOf(u':', start);
        const QStringView piece = colon < 0 ? side.sliced(start) : side.sliced(start, colon - start);
        if (colon < 0) {
            if (isH16(piece))
                return groups + 1;
            return mayEndInIPv4 && isIPv4Address(piece) ? groups + 2 : -1;
        }
        if (!isH16(piece))
            return -1;
        ++groups;
        start = colon + 1;
    }
}

// Eight groups in all, or at most seven around the one "::" that stands for the rest: so
// "1:2:3:4:5:6:7:8::" is refused, though each of its groups is well formed.
bool isIPv6Address(QStringView text)
{
    const qsizetype elision = text.indexOf(u"::");
    if (elision < 0)
        return groupCount(text, true) == 8;
    const QStringView left = text.first(elision);
    const QStringView right = text.sliced(elision + 2);
    const int leftGroups = groupCount(left, false);
    const int rightGroups = groupCount(right, true);
    return leftGroups >= 0 && rightGroups >= 0 && leftGroups + rightGroups <= 7;
}

// IPvFuture: "v" 1*HEXDIG "." 1*( unreserved / sub-delims / ":" ), escapes not allowed.
bool isIPvFuture(QStringView text)
{
    if (text.size() < 4 || (text.front() != u'v' && text.front() != u'V'))
        return false;
    const qsizetype dot = text.indexOf(u'.');
    return dot > 1 && isPlainText(text.sliced(1, dot - 1), HexDigit) && dot + 1 < text.size()
        && isPlainText(text.sliced(dot + 1), UserInfoChar);
}

bool isIPLiteral(QStringView text)
{
    if (text.size() < 2 || text.front() != u'[' || text.back() != u']')
        return false;
    const QStringView inside = text.sliced(1, text.size() - 2);
    return isIPv6Address(inside) || isIPvFuture(inside);
}

// authority = [ userinfo "@" ] host [ ":" port ]. A dotted quad is a reg-name as well, so only
// the IP literal needs a grammar of its own here.
bool parseAuthority(QStringView authority, UriReference &parts)
{
    const qsizetype at = authority.indexOf(u'@');
    if (at >= 0) {
        parts.userInfo = authority.first(at);
        if (!isEncodedText(*parts.userInfo, UserInfoChar))
            return false;
        authority = authority.sliced(at + 1);
    }
    qsizetype hostEnd = 0;
    if (authority.startsWith(u'[')) {
        hostEnd = authority.indexOf(u']') + 1;
        if (hostEnd == 0 || !isIPLiteral(authority.first(hostEnd)))
            return false;
        if (hostEnd < authority.size() && authority[hostEnd] != u':')
            return false;
    } else {
        hostEnd = authority.indexOf(u':');
        if (hostEnd < 0)
            hostEnd = authority.size();
        if (!isEncodedText(authority.first(hostEnd), RegNameChar))
            return false;
    }
    parts.host = authority.first(hostEnd);
    if (hostEnd < authority.size()) {
        parts.port = authority.sliced(hostEnd + 1);
        if (!isPlainText(*parts.port, Digit))
            return false;
    }
    return true;
}

} // namespace

std::optional<UriReference> parseUriReference(QStringView text)
{
    // The components are cut as appendix B cuts them, then each is checked against its own rule.
    UriReference parts;
    QStringView rest = text;

    const qsizetype hash = rest.indexOf(u'#');
    if (hash >= 0) {
        parts.fragment = rest.sliced(hash + 1);
        if (!isEncodedText(*parts.fragment, QueryChar))
            return std::nullopt;
        rest = rest.first(hash);
    }
    const qsizetype question = rest.indexOf(u'?');
    if (question >= 0) {
        parts.query = rest.sliced(question + 1);
        if (!isEncodedText(*parts.query, QueryChar))
            return std::nullopt;
        rest = rest.first(question);
    }
    const qsizetype colon = rest.indexOf(u':');
    const qsizetype slash = rest.indexOf(u'/');
    if (colon >= 0 && (slash < 0 || colon < slash)) {
        // A colon in the first segment makes it a scheme; a relative reference may not have one.
        parts.scheme = rest.first(colon);
        if (!isScheme(*parts.scheme))
            return std::nullopt;
        rest = rest.sliced(colon + 1);
    }
    if (rest.startsWith(u"//")) {
        const qsizetype authorityEnd = rest.indexOf(u'/', 2);
        const QStringView authority = authorityEnd >= 0 ? rest.sliced(2, authorityEnd - 2) : rest.sliced(2);
        if (!parseAuthority(authority, parts))
            return std::nullopt;
        rest = rest.sliced(2 + authority.size());
    }
    parts.path = rest;
    if (!isEncodedText(parts.path, PathChar))
        return std::nullopt;
    return parts;
}

} // namespace Quorvel::Rfc3986
