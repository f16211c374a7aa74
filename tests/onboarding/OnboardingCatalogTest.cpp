/*
 * Checks the onboarding catalogue's tables through its lookups: which services a role is offered,
 * which are selected beforehand, and which specializations belong to a role. The expected values
 * are space-separated ids, which two helpers make comparable, one keeping order and the other
 * dropping it. The role rows pin the base selection, and the specialization rows pin what is added
 * on top of it. The last two tests pin the sizes, order and addresses of the whole tables, so
 * adding a service or a specialization means changing their numbers too.
 */
#include "onboarding/OnboardingCatalog.h"

#include <gtest/gtest.h>

#include <QUrl>

using namespace Quorvel;

namespace {

// Order and repeats survive here, so the joined result can be compared with an offered string
// position by position.
QStringList ids(const QList<OnboardingService> &services)
{
    QStringList result;
    for (const OnboardingService &service : services)
        result.append(service.id);
    return result;
}

// Skipping empty parts makes an empty string give an empty set. Without it the split would yield
// one empty id, and the rows that expect no additions would fail.
QSet<QString> setOf(const QString &spaceSeparated)
{
    const QStringList list = spaceSeparated.split(u' ', Qt::SkipEmptyParts);
    return QSet<QString>(list.begin(), list.end());
}

struct RoleRow {
    ProfessionalRole role;
    const char *offered;
    const char *preselected;
};

// The preselected ids in these rows are the first six offered ones plus gmail and calendar. For
// the student role that is notion, sheets, colab, kaggle, scholar and docs, then those two. The
// role named other is offered just four services, so its leading ones are the full list.
const RoleRow roleRows[] = {
    { ProfessionalRole::developer,
        "github gitlab linear jira stackoverflow mdn apple-dev vercel sentry figma framer notion bigquery colab kaggle "
        "gmail calendar slack maps youtube",
        "github gitlab linear jira stackoverflow mdn gmail calendar" },
    { ProfessionalRole::designer,
        "linear jira figma figjam mobbin dribbble behance arena canva framer notion miro dovetail drive gmail calendar "
        "slack maps youtube",
        "linear jira figma figjam mobbin dribbble gmail calendar" },
    { ProfessionalRole::product,
        "linear jira figma figjam notion productboard miro dovetail amplitude docs gmail calendar slack maps youtube",
        "linear jira figma figjam notion productboard gmail calendar" },
    { ProfessionalRole::marketing,
        "canva notion miro amplitude analytics search-console google-ads meta-business hubspot semrush sheets looker "
        "docs drive gmail calendar slack maps youtube",
        "canva notion miro amplitude analytics search-console gmail calendar" },
    { ProfessionalRole::analyst,
        "notion dovetail amplitude analytics sheets bigquery looker colab kaggle scholar wikipedia gmail calendar "
        "slack "
        "maps youtube",
        "notion dovetail amplitude analytics sheets bigquery gmail calendar" },
    { ProfessionalRole::student,
        "notion sheets colab kaggle scholar docs coursera wikipedia drive gmail calendar maps youtube",
        "notion sheets colab kaggle scholar docs gmail calendar" },
    { ProfessionalRole::creator,
        "behance arena canva notion docs wikipedia youtube-studio substack drive gmail calendar slack maps youtube",
        "behance arena canva notion docs wikipedia gmail calendar" },
    { ProfessionalRole::founder,
        "github linear vercel notion amplitude analytics hubspot sheets drive stripe gmail calendar slack maps youtube",
        "github linear vercel notion amplitude analytics gmail calendar" },
    { ProfessionalRole::other, "gmail calendar maps youtube", "gmail calendar maps youtube" },
};

} // namespace

TEST(OnboardingCatalog, EachRoleIsOfferedItsServicesInCatalogOrderAndPreselectsItsLeadingOnes)
{
    for (const RoleRow &row : roleRows) {
        SCOPED_TRACE(enumText(row.role).toStdString());
        // Compared as one string, so two swapped services fail. The selection below is a set and
        // has no order to check.
        EXPECT_EQ(ids(OnboardingCatalog::services(row.role)).join(u' '), QString::fromUtf8(row.offered));
        EXPECT_EQ(
            OnboardingCatalog::defaultServiceIDs(row.role, std::nullopt), setOf(QString::fromUtf8(row.preselected)));
    }
}

// An extra counts here as an id that is present with the specialization and missing without it, so
// an id the base already holds must not be listed in added.
TEST(OnboardingCatalog, ASpecializationAddsItsExtrasThatItsRoleIsOffered)
{
    const struct {
        ProfessionalRole role;
        const char *specialization;
        const char *added;
    } rows[] = {
        { ProfessionalRole::developer, "frontend", "vercel figma" },
        { ProfessionalRole::developer, "backend", "sentry" },
        { ProfessionalRole::developer, "apple", "apple-dev figma" },
        { ProfessionalRole::developer, "data-ml", "bigquery colab kaggle" },
        { ProfessionalRole::developer, "devops", "vercel sentry" },
        { ProfessionalRole::designer, "product-design", "" },
        { ProfessionalRole::designer, "brand", "behance arena canva" },
        { ProfessionalRole::designer, "motion", "behance youtube" },
        { ProfessionalRole::designer, "ux-research", "notion miro dovetail" },
        // Another role's specialisation, one without extras, and another spelling add nothing.
        { ProfessionalRole::designer, "frontend", "" },
        { ProfessionalRole::product, "product-manager", "" },
        { ProfessionalRole::developer, "Frontend", "" },
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.specialization);
        const QSet<QString> base = OnboardingCatalog::defaultServiceIDs(row.role, std::nullopt);
        const QSet<QString> with
            = OnboardingCatalog::defaultServiceIDs(row.role, QString::fromUtf8(row.specialization));
        // The copy is needed because subtract changes the set it is called on. For a designer with
        // brand, the eight base ids drop out and behance, arena and canva remain.
        EXPECT_EQ(QSet<QString>(with).subtract(base), setOf(QString::fromUtf8(row.added)));
        // The difference alone would not notice a base id that went missing, so this checks that a
        // specialization takes nothing away.
        EXPECT_TRUE(with.contains(base));
    }
    // Eight base ids plus vercel and figma make ten.
    EXPECT_EQ(OnboardingCatalog::defaultServiceIDs(ProfessionalRole::developer, QStringLiteral("frontend")).size(), 10);
}

TEST(OnboardingCatalog, SpecializationsBelongToTheirRolesInTableOrder)
{
    EXPECT_EQ(OnboardingCatalog::specializations().size(), 22);
    QStringList developer;
    for (const RoleSpecialization &each : OnboardingCatalog::specializations(ProfessionalRole::developer))
        developer.append(each.id);
    EXPECT_EQ(developer, QStringList({ "frontend", "backend", "apple", "data-ml", "devops" }));
    EXPECT_TRUE(OnboardingCatalog::specializations(ProfessionalRole::other).isEmpty());
    // Indexed by the role's numeric value, so the entries must follow the order of the enum. They
    // add up to 22, the size of the whole table checked above.
    const int perRole[] = { 5, 4, 2, 3, 2, 2, 2, 2, 0 };
    for (const ProfessionalRole role : allCases<ProfessionalRole>())
        EXPECT_EQ(OnboardingCatalog::specializations(role).size(), perRole[int(role)]) << enumText(role).toStdString();
    EXPECT_EQ(OnboardingCatalog::specializations().last().title, QStringLiteral("Агентство"));
}

TEST(OnboardingCatalog, ServicesFillTheirBucketsAndOpenSecureAddresses)
{
    const QList<OnboardingService> &services = OnboardingCatalog::services();
    // Ends the test on a wrong size, so index 14 at the end stays within the list.
    ASSERT_EQ(services.size(), 46);
    // Equal addresses mean that both calls return the same list and not a fresh copy.
    EXPECT_EQ(&services, &OnboardingCatalog::services());

    QHash<OnboardingServiceBucket, int> buckets;
    QStringList global;
    QSet<QString> unique;
    for (const OnboardingService &service : services) {
        SCOPED_TRACE(service.id.toStdString());
        // QHash starts a missing key at zero, so the first service of a bucket brings its count to
        // one.
        ++buckets[service.bucket];
        if (service.isSuggestedGlobal)
            global.append(service.id);
        unique.insert(service.id);
        EXPECT_FALSE(service.roles.isEmpty());
        EXPECT_FALSE(service.title.isEmpty());
        // Strict mode rejects a malformed address, where the tolerant default would try to correct
        // it.
        const QUrl url(service.url, QUrl::StrictMode);
        EXPECT_TRUE(url.isValid());
        EXPECT_EQ(url.scheme(), QStringLiteral("https"));
        EXPECT_FALSE(url.host().isEmpty());
        EXPECT_FALSE(service.url.endsWith(u'/'));
    }
    EXPECT_EQ(unique.size(), 46);
    // The six counts sum to 14 + 7 + 13 + 7 + 3 + 2 = 46, so no service lies outside these
    // buckets.
    EXPECT_EQ(buckets[OnboardingServiceBucket::primary], 14);
    EXPECT_EQ(buckets[OnboardingServiceBucket::planning], 7);
    EXPECT_EQ(buckets[OnboardingServiceBucket::reference], 13);
    EXPECT_EQ(buckets[OnboardingServiceBucket::analytics], 7);
    EXPECT_EQ(buckets[OnboardingServiceBucket::communication], 3);
    EXPECT_EQ(buckets[OnboardingServiceBucket::personal], 2);
    EXPECT_EQ(global, QStringList({ "gmail", "calendar", "slack" }));
    EXPECT_EQ(services[14].title, QStringLiteral("Are.na"));
}
