#include "onboarding/OnboardingCatalog.h"
#include "ui/design/assets/BrandIconCatalog.h"

#include <gtest/gtest.h>

#include <QSet>
#include <QUrl>

using namespace Quorvel;

// Every service the onboarding offers has a place in the logo catalogue, and the catalogue knows
// no service the onboarding does not offer.
TEST(OnboardingServiceLogos, TheOfferedServicesAreExactlyTheLogoCatalogue)
{
    QSet<QString> offered;
    for (const OnboardingService &service : OnboardingCatalog::services())
        offered.insert(service.id);
    const QStringList catalogue = BrandIconCatalog::catalogServiceIDs();
    EXPECT_EQ(offered.size(), 46);
    EXPECT_EQ(catalogue.size(), 46);
    EXPECT_EQ(offered, QSet<QString>(catalogue.cbegin(), catalogue.cend()));
}

// A starter tab opened on a service's own page shows the logo its card in the services grid shows.
TEST(OnboardingServiceLogos, EachServicesPageShowsItsOwnLogo)
{
    for (const OnboardingService &service : OnboardingCatalog::services()) {
        SCOPED_TRACE(service.id.toStdString());
        EXPECT_EQ(BrandIconCatalog::serviceID(service.url, QUrl(service.url).host()), service.id);
    }
}
