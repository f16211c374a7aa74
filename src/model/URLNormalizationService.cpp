#include "model/URLNormalizationService.h"

#include "model/Rfc3986.h"

#include <QHash>
#include <QStringTokenizer>
#include <QTextBoundaryFinder>
#include <QUrl>

#include <algorithm>

namespace Quorvel::URLNormalizationService {

namespace {

bool isWebScheme(const QString &lowerScheme)
{
    return lowerScheme == u"http" || lowerScheme == u"https";
}

bool isTrackerName(QStringView name, Qt::CaseSensitivity sensitivity)
{
    static constexpr QStringView trackerNames[] = { u"fbclid", u"gclid", u"dclid", u"msclkid", u"mc_cid", u"mc_eid",
        u"ref_src", u"ref_url", u"igshid", u"yclid", u"_hsenc", u"_hsmi" };
    if (name.startsWith(u"utm_", sensitivity))
        return true;
    return std::any_of(std::begin(trackerNames), std::end(trackerNames),
        [&](QStringView tracker) { return name.compare(tracker, sensitivity) == 0; });
}

bool isTrackerParameter(QStringView parameter)
{
    const qsizetype equals = parameter.indexOf(u'=');
    const QStringView rawName = equals >= 0 ? parameter.first(equals) : parameter;
    // A name without escapes is ASCII, as the whole address is, so comparing it case-insensitively
    // is comparing it in lower case, without building the lower-case text.
    if (!rawName.contains(u'%'))
        return isTrackerName(rawName, Qt::CaseInsensitive);
    // Compared decoded, so "utm%5Fsource" is the same tracker as "utm_source".
    return isTrackerName(QUrl::fromPercentEncoding(rawName.toUtf8()).toLower(), Qt::CaseSensitive);
}

// Appends the query without its trackers. The parameters that stay are kept exactly as written, in
// their order: decoding and re-encoding them could turn an escaped "%2B" or "%26" into a literal
// "+" or "&" and so change what the page receives.
// Empty pieces between separators carry nothing and are dropped, so a bare "?" leaves no query.
void appendKeptParameters(QString &address, QStringView query)
{
    QChar separator = u'?';
    for (const QStringView parameter : query.tokenize(u'&', Qt::SkipEmptyParts)) {
        if (isTrackerParameter(parameter))
            continue;
        address += separator;
        address += parameter;
        separator = u'&';
    }
}

qsizetype userPerceivedLength(const QString &text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

int roleRank(TabRole role)
{
    switch (role) {
    case TabRole::global:
        return 5;
    case TabRole::core:
        return 4;
    case TabRole::reference:
        return 3;
    case TabRole::session:
        return 2;
    case TabRole::temporary:
        return 1;
    }
    return 0;
}

BrowserTab merged(const BrowserTab &kept, const BrowserTab &later)
{
    BrowserTab result = kept;
    if (roleRank(later.role) > roleRank(kept.role))
        result.role = later.role;
    result.isPinned = result.role == TabRole::core || result.role == TabRole::global;
    if (userPerceivedLength(later.title) > userPerceivedLength(kept.title))
        result.title = later.title;
    if (!result.groupName)
        result.groupName = later.groupName;
    if (!result.customIconPath)
        result.customIconPath = later.customIconPath;
    result.lastActiveAt = std::max(kept.lastActiveAt, later.lastActiveAt);
    return result;
}

// One address in canonical form, with the host its page's domain comes from, both from the same
// parse: de-duplication needs the two for every tab.
struct CanonicalAddress {
    QString address;
    std::optional<QString> domain;
};

// Letters of the host in lower case; an escape stays as written, since only the name's letters,
// not its encoding, are case-insensitive. The host is ASCII: the RFC admits nothing else.
QString lowerCaseHost(QStringView host)
{
    QString result;
    result.reserve(host.size());
    for (qsizetype i = 0; i < host.size(); ++i) {
        if (host[i] == u'%') {
            result += host.sliced(i, 3);
            i += 2;
        } else {
            const char16_t c = host[i].unicode();
            result += c >= u'A' && c <= u'Z' ? QChar(c + (u'a' - u'A')) : QChar(c);
        }
    }
    return result;
}

// A page's domain is its host without the brackets of an IP literal.
std::optional<QString> domainOf(QStringView host)
{
    if (host.startsWith(u'['))
        host = host.sliced(1, host.size() - 2);
    if (host.isEmpty())
        return std::nullopt;
    return host.toString();
}

CanonicalAddress canonical(const QString &address)
{
    // Trimmed before parsing: a page address pasted with a stray space is still that page, and
    // the canonical form of a canonical form must be itself.
    const QString trimmed = address.trimmed();
    // The address is checked and cut by the letter of RFC 3986 rather than by QUrl: QUrl accepts
    // what the RFC refuses (a raw non-ASCII host, brackets in a query) and refuses hosts it allows
    // ("a,b.example", "[v1.x]"), and it re-encodes what it hands back, while the canonical form
    // keeps every byte of the address except the parts it deliberately changes.
    const std::optional<Rfc3986::UriReference> parts = Rfc3986::parseUriReference(trimmed);
    if (!parts || !parts->host)
        return { trimmed, std::nullopt };
    const QString scheme = parts->scheme ? parts->scheme->toString().toLower() : QString();
    if (!isWebScheme(scheme) || parts->host->isEmpty())
        return { trimmed, domainOf(*parts->host) };

    const QString host = lowerCaseHost(*parts->host);
    QString result;
    result.reserve(trimmed.size());
    result += scheme;
    result += u"://";
    if (parts->userInfo) {
        result += *parts->userInfo;
        result += u'@';
    }
    result += host;
    if (parts->port && !parts->port->isEmpty()) {
        bool isNumber = false;
        const int port = parts->port->toInt(&isNumber);
        const bool isDefault = isNumber && ((scheme == u"http" && port == 80) || (scheme == u"https" && port == 443));
        if (!isDefault) {
            result += u':';
            result += *parts->port;
        }
    }
    if (parts->path != u"/")
        result += parts->path;
    if (parts->query)
        appendKeptParameters(result, *parts->query);
    if (parts->fragment) {
        result += u'#';
        result += *parts->fragment;
    }
    return { result, domainOf(host) };
}

} // namespace

QString normalized(const QString &address)
{
    return canonical(address).address;
}

QList<BrowserTab> deduplicated(const QList<BrowserTab> &tabs)
{
    QList<BrowserTab> result;
    result.reserve(tabs.size());
    QHash<QString, qsizetype> positionByAddress;
    positionByAddress.reserve(tabs.size());

    for (const BrowserTab &tab : tabs) {
        BrowserTab copy = tab;
        CanonicalAddress address = canonical(tab.url);
        copy.url = std::move(address.address);
        // Internal pages and the like have no host and keep the domain they had.
        if (address.domain)
            copy.domain = std::move(*address.domain);

        // One hash lookup a tab: the slot holds the position plus one, so a new slot reads zero.
        qsizetype &slot = positionByAddress[copy.url];
        if (slot > 0) {
            result[slot - 1] = merged(result.at(slot - 1), copy);
        } else {
            slot = result.size() + 1;
            result.append(std::move(copy));
        }
    }
    return result;
}

} // namespace Quorvel::URLNormalizationService
