#include "model/URLNormalizationService.h"

#include <QHash>
#include <QSet>
#include <QTextBoundaryFinder>
#include <QUrl>

namespace Quorvel::URLNormalizationService {

namespace {

// An address cut into its RFC 3986 components, each a view of the text exactly as written.
// QUrl decides whether the text is a valid address at all; the cutting is ours because QUrl
// re-encodes what it hands back (it turns "%7e" into "~", "%2B" may come back as "+" through
// QUrlQuery, and an international host comes back in Punycode), and the canonical form must keep
// every byte the user's page address had except the parts we deliberately change.
struct AddressParts {
    QStringView scheme;
    bool hasAuthority = false;
    std::optional<QStringView> userInfo;
    QStringView host;
    std::optional<QStringView> port;
    QStringView path;
    std::optional<QStringView> query;
    std::optional<QStringView> fragment;
};

std::optional<AddressParts> parse(const QString &text)
{
    if (!QUrl(text, QUrl::StrictMode).isValid())
        return std::nullopt;

    AddressParts parts;
    QStringView rest(text);

    const qsizetype hash = rest.indexOf(u'#');
    if (hash >= 0) {
        parts.fragment = rest.sliced(hash + 1);
        rest = rest.first(hash);
    }
    const qsizetype question = rest.indexOf(u'?');
    if (question >= 0) {
        parts.query = rest.sliced(question + 1);
        rest = rest.first(question);
    }
    const qsizetype colon = rest.indexOf(u':');
    const qsizetype slash = rest.indexOf(u'/');
    if (colon > 0 && (slash < 0 || colon < slash)) {
        parts.scheme = rest.first(colon);
        rest = rest.sliced(colon + 1);
    }
    if (rest.startsWith(u"//")) {
        parts.hasAuthority = true;
        rest = rest.sliced(2);
        const qsizetype authorityEnd = rest.indexOf(u'/');
        QStringView authority = authorityEnd >= 0 ? rest.first(authorityEnd) : rest;
        rest = rest.sliced(authority.size());

        const qsizetype at = authority.lastIndexOf(u'@');
        if (at >= 0) {
            parts.userInfo = authority.first(at);
            authority = authority.sliced(at + 1);
        }
        // An IP literal carries colons of its own inside its brackets.
        const qsizetype hostEnd = authority.startsWith(u'[') ? authority.indexOf(u']') + 1 : 0;
        const qsizetype portColon = authority.indexOf(u':', hostEnd);
        if (portColon >= 0) {
            parts.port = authority.sliced(portColon + 1);
            authority = authority.first(portColon);
        }
        parts.host = authority;
    }
    parts.path = rest;
    return parts;
}

bool isWebScheme(const QString &lowerScheme)
{
    return lowerScheme == u"http" || lowerScheme == u"https";
}

bool isTrackerParameter(QStringView parameter)
{
    static const QSet<QString> trackerNames = {
        QStringLiteral("fbclid"),
        QStringLiteral("gclid"),
        QStringLiteral("dclid"),
        QStringLiteral("msclkid"),
        QStringLiteral("mc_cid"),
        QStringLiteral("mc_eid"),
        QStringLiteral("ref_src"),
        QStringLiteral("ref_url"),
        QStringLiteral("igshid"),
        QStringLiteral("yclid"),
        QStringLiteral("_hsenc"),
        QStringLiteral("_hsmi"),
    };
    const qsizetype equals = parameter.indexOf(u'=');
    const QStringView rawName = equals >= 0 ? parameter.first(equals) : parameter;
    // Compared decoded, so "utm%5Fsource" is the same tracker as "utm_source".
    const QString name = QUrl::fromPercentEncoding(rawName.toUtf8()).toLower();
    return name.startsWith(u"utm_") || trackerNames.contains(name);
}

// The query without its trackers. The parameters that stay are kept exactly as written, in their
// order: decoding and re-encoding them could turn an escaped "%2B" or "%26" into a literal "+" or
// "&" and so change what the page receives.
// Empty pieces between separators carry nothing and are dropped, so a bare "?" leaves no query.
QStringList keptParameters(QStringView query)
{
    QStringList kept;
    for (const QStringView parameter : query.split(u'&', Qt::SkipEmptyParts)) {
        if (!isTrackerParameter(parameter))
            kept.append(parameter.toString());
    }
    return kept;
}

// Host of a valid address as its page's domain, without the brackets of an IP literal.
std::optional<QString> hostOf(const AddressParts &parts)
{
    QStringView host = parts.host;
    if (host.startsWith(u'[') && host.endsWith(u']'))
        host = host.sliced(1, host.size() - 2);
    if (!parts.hasAuthority || host.isEmpty())
        return std::nullopt;
    return host.toString();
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

} // namespace

QString normalized(const QString &address)
{
    // Trimmed before parsing: a page address pasted with a stray space is still that page, and
    // the canonical form of a canonical form must be itself.
    const QString trimmed = address.trimmed();
    const std::optional<AddressParts> parts = parse(trimmed);
    if (!parts)
        return trimmed;
    const QString scheme = parts->scheme.toString().toLower();
    if (!isWebScheme(scheme) || !parts->hasAuthority || parts->host.isEmpty())
        return trimmed;

    QString result = scheme + u"://";
    if (parts->userInfo)
        result += *parts->userInfo + u'@';
    result += parts->host.toString().toLower();
    if (parts->port && !parts->port->isEmpty()) {
        bool isNumber = false;
        const int port = parts->port->toInt(&isNumber);
        const bool isDefault = isNumber && ((scheme == u"http" && port == 80) || (scheme == u"https" && port == 443));
        if (!isDefault)
            result += u':' + *parts->port;
    }
    if (parts->path != u"/")
        result += parts->path;
    if (parts->query) {
        const QStringList kept = keptParameters(*parts->query);
        if (!kept.isEmpty())
            result += u'?' + kept.join(u'&');
    }
    if (parts->fragment)
        result += u'#' + *parts->fragment;
    return result;
}

QList<BrowserTab> deduplicated(const QList<BrowserTab> &tabs)
{
    QList<BrowserTab> result;
    result.reserve(tabs.size());
    QHash<QString, qsizetype> positionByAddress;
    positionByAddress.reserve(tabs.size());

    for (const BrowserTab &tab : tabs) {
        BrowserTab copy = tab;
        copy.url = normalized(tab.url);
        if (const auto parts = parse(copy.url)) {
            if (const auto host = hostOf(*parts))
                copy.domain = *host;
        }

        const auto existing = positionByAddress.constFind(copy.url);
        if (existing != positionByAddress.cend()) {
            result[*existing] = merged(result.at(*existing), copy);
        } else {
            positionByAddress.insert(copy.url, result.size());
            result.append(std::move(copy));
        }
    }
    return result;
}

} // namespace Quorvel::URLNormalizationService
