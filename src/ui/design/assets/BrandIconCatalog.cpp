#include "ui/design/assets/BrandIconCatalog.h"

#include "model/Records.h"

#include <QFileInfo>

#include <array>

namespace Quorvel::BrandIconCatalog {

namespace {

struct Entry {
    QStringView fragment;
    QStringView serviceID;
};

// Order matters where one fragment contains another: the creator studio comes before the video
// site, the whiteboard before the design tool. A trailing dot stands for any country domain. Three
// services have a second entry for the page the onboarding opens for them (the tracker's product
// page, the whiteboard's start page, the maps under the search engine's address), so that a starter
// tab shows the logo its service card shows.
constexpr std::array<Entry, 49> catalog { {
    { u"docs.google.com/spreadsheets", u"sheets" },
    { u"docs.google.com/document", u"docs" },
    { u"console.cloud.google.com/bigquery", u"bigquery" },
    { u"lookerstudio.google.com", u"looker" },
    { u"colab.research.google.com", u"colab" },
    { u"scholar.google.", u"scholar" },
    { u"search.google.com/search-console", u"search-console" },
    { u"analytics.google.com", u"analytics" },
    { u"ads.google.", u"google-ads" },
    { u"business.facebook.com", u"meta-business" },
    { u"studio.youtube.com", u"youtube-studio" },
    { u"calendar.google.com", u"calendar" },
    { u"mail.google.com", u"gmail" },
    { u"drive.google.com", u"drive" },
    { u"maps.google.", u"maps" },
    { u"google.com/maps", u"maps" },
    { u"developer.mozilla.org", u"mdn" },
    { u"developer.apple.com", u"apple-dev" },
    { u"stackoverflow.com", u"stackoverflow" },
    { u"atlassian.net/jira", u"jira" },
    { u"atlassian.com/software/jira", u"jira" },
    { u"linear.app", u"linear" },
    { u"github.com", u"github" },
    { u"gitlab.com", u"gitlab" },
    { u"vercel.com", u"vercel" },
    { u"sentry.io", u"sentry" },
    { u"figma.com/board", u"figjam" },
    { u"figma.com/figjam", u"figjam" },
    { u"figma.com", u"figma" },
    { u"mobbin.com", u"mobbin" },
    { u"dribbble.com", u"dribbble" },
    { u"behance.net", u"behance" },
    { u"are.na", u"arena" },
    { u"canva.com", u"canva" },
    { u"framer.com", u"framer" },
    { u"notion.so", u"notion" },
    { u"productboard.com", u"productboard" },
    { u"miro.com", u"miro" },
    { u"dovetail.com", u"dovetail" },
    { u"amplitude.com", u"amplitude" },
    { u"hubspot.com", u"hubspot" },
    { u"semrush.com", u"semrush" },
    { u"kaggle.com", u"kaggle" },
    { u"coursera.org", u"coursera" },
    { u"wikipedia.org", u"wikipedia" },
    { u"substack.com", u"substack" },
    { u"stripe.com", u"stripe" },
    { u"slack.com", u"slack" },
    { u"youtube.com", u"youtube" },
} };

} // namespace

std::optional<QString> serviceID(const BrowserTab &tab)
{
    return serviceID(tab.url, tab.domain);
}

std::optional<QString> serviceID(const QString &url, const QString &domain)
{
    const QString text = (url + QLatin1Char(' ') + domain).toLower();
    for (const Entry &entry : catalog) {
        if (text.contains(entry.fragment))
            return entry.serviceID.toString();
    }
    return std::nullopt;
}

QString browserServiceID(BrowserKind browser)
{
    return QLatin1String("browser-") + enumText(browser);
}

QString defaultRoot()
{
    return QStringLiteral(":/BrandIcons");
}

std::optional<QString> resourcePath(const QString &serviceID, const QString &root)
{
    // Identifiers come from the catalogue and the browser table; anything that could leave the
    // folder is not one of them.
    if (serviceID.isEmpty() || serviceID.contains(QLatin1Char('/')) || serviceID.startsWith(QLatin1Char('.')))
        return std::nullopt;
    for (const char *extension : { "svg", "ico", "png" }) {
        const QString path = root + QLatin1Char('/') + serviceID + QLatin1Char('.') + QLatin1String(extension);
        if (QFileInfo(path).isFile())
            return path;
    }
    return std::nullopt;
}

QStringList catalogServiceIDs()
{
    QStringList ids;
    for (const Entry &entry : catalog) {
        if (!ids.contains(entry.serviceID))
            ids.append(entry.serviceID.toString());
    }
    return ids;
}

} // namespace Quorvel::BrandIconCatalog
