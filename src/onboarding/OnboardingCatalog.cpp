/*
 * Holds the wizard's specialisations and web services as compile-time tables and turns them into
 * Qt records on first use. The role overloads filter those shared lists and keep table order, and
 * defaultServiceIDs builds on that order to choose what is ticked in advance. Role membership is
 * stored as a bit mask in the tables and becomes a set in the records. The tables refer to one
 * another by plain text ids, so renaming an id in one place means renaming it in the others.
 */
#include "onboarding/OnboardingCatalog.h"

#include <array>
#include <cstdint>

namespace Quorvel::OnboardingCatalog {

namespace {

using Bucket = OnboardingServiceBucket;

// The role's numeric value is its bit position: value 3 gives 1 << 3 = 8. Values must stay below
// 16, because the cast to 16 bits drops higher bits without a sound.
constexpr std::uint16_t roleBit(ProfessionalRole role)
{
    return std::uint16_t(1u << unsigned(role));
}

// Runs at compile time inside the table initialisers. Naming a role twice does no harm, since OR
// sets the same bit again.
constexpr std::uint16_t roleBits(std::initializer_list<ProfessionalRole> roles)
{
    std::uint16_t bits = 0;
    for (const ProfessionalRole role : roles)
        bits |= roleBit(role);
    return bits;
}

using enum ProfessionalRole;

// The list is written out by hand, so a role added to the enum is not part of this mask, nor of
// the masks derived from it, until it is named here.
constexpr std::uint16_t everyRole
    = roleBits({ developer, designer, product, marketing, analyst, student, creator, founder, other });
// The complement is computed as an int with its high bits set; the AND with everyRole clears them,
// so the value fits 16 bits again.
constexpr std::uint16_t allButOther = everyRole & ~roleBit(other);
constexpr std::uint16_t allButStudentAndOther = allButOther & ~roleBit(student);

// Views of string literals, which live as long as the program, so the table needs no allocation of
// its own.
struct SpecializationRow {
    QStringView id;
    ProfessionalRole role;
    QStringView title;
    QStringView detail;
};

// Row order is the order in which a role's specialisations are returned. The ids are also the keys
// of extraServiceRows; 9 of these 22 have a row there, those of the developer and designer roles.
constexpr SpecializationRow specializationRows[] = {
    { u"frontend", developer, u"Frontend", u"Интерфейсы и web-платформа" },
    { u"backend", developer, u"Backend", u"API, сервисы и базы данных" },
    { u"apple", developer, u"iOS / macOS", u"Swift и платформы Apple" },
    { u"data-ml", developer, u"Data / ML", u"Данные, модели и эксперименты" },
    { u"devops", developer, u"DevOps", u"CI/CD, облако и наблюдаемость" },
    { u"product-design", designer, u"Product / UI", u"Продуктовые интерфейсы" },
    { u"brand", designer, u"Бренд", u"Айдентика и визуальные системы" },
    { u"motion", designer, u"Motion", u"Анимация и видео" },
    { u"ux-research", designer, u"UX Research", u"Интервью и проверка гипотез" },
    { u"product-manager", product, u"Product management", u"Стратегия и приоритеты" },
    { u"project-manager", product, u"Project management", u"Сроки и координация" },
    { u"growth", marketing, u"Growth", u"Воронки и эксперименты" },
    { u"content", marketing, u"Контент", u"Редакция и дистрибуция" },
    { u"performance", marketing, u"Performance", u"Реклама и атрибуция" },
    { u"bi", analyst, u"BI / продуктовая аналитика", u"Метрики и дашборды" },
    { u"research", analyst, u"Исследования", u"Источники и доказательства" },
    { u"school", student, u"Школа / университет", u"Предметы и занятия" },
    { u"self-study", student, u"Самообучение", u"Курсы и практика" },
    { u"video", creator, u"Видео", u"Сценарий, монтаж и публикация" },
    { u"writing", creator, u"Тексты", u"Исследование и публикация" },
    { u"startup", founder, u"Стартап", u"Продукт, команда и продажи" },
    { u"agency", founder, u"Агентство", u"Клиенты и производство" },
};

// Row order carries meaning: it decides which services are among the first six offered to a role,
// and so which are ticked in advance. Moving a row can change the defaults of the roles in its
// mask. The roles field is a mask built with roleBits, and suggestedGlobal marks the candidates
// for the second, separate quota of ticks.
struct ServiceRow {
    QStringView id;
    QStringView title;
    QStringView url;
    QStringView symbol;
    Bucket bucket;
    std::uint16_t roles;
    bool suggestedGlobal;
};

// Each address opens the page the wizard promises for the service: a home page unless the
// service's work happens in a web application, a dashboard or a list of the user's files.
constexpr ServiceRow serviceRows[] = {
    { u"github", u"GitHub", u"https://github.com", u"chevron.left.forwardslash.chevron.right", Bucket::primary,
        roleBits({ developer, founder }), false },
    { u"gitlab", u"GitLab", u"https://gitlab.com", u"point.3.filled.connected.trianglepath.dotted", Bucket::primary,
        roleBits({ developer }), false },
    { u"linear", u"Linear", u"https://linear.app", u"line.3.horizontal.decrease.circle", Bucket::planning,
        roleBits({ developer, designer, product, founder }), false },
    { u"jira", u"Jira", u"https://www.atlassian.com/software/jira", u"checklist", Bucket::planning,
        roleBits({ developer, designer, product }), false },
    { u"stackoverflow", u"Stack Overflow", u"https://stackoverflow.com", u"text.bubble", Bucket::reference,
        roleBits({ developer }), false },
    { u"mdn", u"MDN", u"https://developer.mozilla.org", u"book", Bucket::reference, roleBits({ developer }), false },
    { u"apple-dev", u"Apple Developer", u"https://developer.apple.com", u"apple.logo", Bucket::reference,
        roleBits({ developer }), false },
    { u"vercel", u"Vercel", u"https://vercel.com/dashboard", u"triangle", Bucket::analytics,
        roleBits({ developer, founder }), false },
    { u"sentry", u"Sentry", u"https://sentry.io", u"waveform.path.ecg", Bucket::analytics, roleBits({ developer }),
        false },
    { u"figma", u"Figma", u"https://www.figma.com/files", u"paintbrush.pointed", Bucket::primary,
        roleBits({ designer, product, developer }), false },
    { u"figjam", u"FigJam", u"https://www.figma.com/figjam", u"pencil.and.outline", Bucket::planning,
        roleBits({ designer, product }), false },
    { u"mobbin", u"Mobbin", u"https://mobbin.com", u"rectangle.stack", Bucket::reference, roleBits({ designer }),
        false },
    { u"dribbble", u"Dribbble", u"https://dribbble.com", u"basketball", Bucket::reference, roleBits({ designer }),
        false },
    { u"behance", u"Behance", u"https://www.behance.net", u"photo.on.rectangle", Bucket::reference,
        roleBits({ designer, creator }), false },
    { u"arena", u"Are.na", u"https://www.are.na", u"square.grid.3x3", Bucket::reference,
        roleBits({ designer, creator }), false },
    { u"canva", u"Canva", u"https://www.canva.com", u"wand.and.stars", Bucket::primary,
        roleBits({ designer, marketing, creator }), false },
    { u"framer", u"Framer", u"https://www.framer.com", u"rectangle.3.group", Bucket::primary,
        roleBits({ designer, developer }), false },
    { u"notion", u"Notion", u"https://www.notion.so", u"doc.text", Bucket::planning, allButOther, false },
    { u"productboard", u"Productboard", u"https://www.productboard.com", u"map", Bucket::planning,
        roleBits({ product }), false },
    { u"miro", u"Miro", u"https://miro.com", u"square.grid.2x2", Bucket::planning,
        roleBits({ product, designer, marketing }), false },
    { u"dovetail", u"Dovetail", u"https://dovetail.com", u"person.2.wave.2", Bucket::reference,
        roleBits({ product, designer, analyst }), false },
    { u"amplitude", u"Amplitude", u"https://app.amplitude.com", u"chart.bar.xaxis", Bucket::analytics,
        roleBits({ product, marketing, analyst, founder }), false },
    { u"analytics", u"Google Analytics", u"https://analytics.google.com", u"chart.line.uptrend.xyaxis",
        Bucket::analytics, roleBits({ marketing, analyst, founder }), false },
    { u"search-console", u"Search Console", u"https://search.google.com/search-console", u"magnifyingglass",
        Bucket::analytics, roleBits({ marketing }), false },
    { u"google-ads", u"Google Ads", u"https://ads.google.com", u"megaphone", Bucket::primary, roleBits({ marketing }),
        false },
    { u"meta-business", u"Meta Business", u"https://business.facebook.com", u"person.2.crop.square.stack",
        Bucket::primary, roleBits({ marketing }), false },
    { u"hubspot", u"HubSpot", u"https://app.hubspot.com", u"person.crop.circle.badge.checkmark", Bucket::planning,
        roleBits({ marketing, founder }), false },
    { u"semrush", u"Semrush", u"https://www.semrush.com", u"scope", Bucket::reference, roleBits({ marketing }), false },
    { u"sheets", u"Google Таблицы", u"https://docs.google.com/spreadsheets", u"tablecells", Bucket::primary,
        roleBits({ analyst, marketing, founder, student }), false },
    { u"bigquery", u"BigQuery", u"https://console.cloud.google.com/bigquery", u"cylinder", Bucket::primary,
        roleBits({ analyst, developer }), false },
    { u"looker", u"Looker Studio", u"https://lookerstudio.google.com", u"chart.bar.doc.horizontal", Bucket::analytics,
        roleBits({ analyst, marketing }), false },
    { u"colab", u"Google Colab", u"https://colab.research.google.com", u"terminal", Bucket::primary,
        roleBits({ analyst, student, developer }), false },
    { u"kaggle", u"Kaggle", u"https://www.kaggle.com", u"chart.dots.scatter", Bucket::reference,
        roleBits({ analyst, student, developer }), false },
    { u"scholar", u"Google Scholar", u"https://scholar.google.com", u"graduationcap", Bucket::reference,
        roleBits({ analyst, student }), false },
    { u"docs", u"Google Документы", u"https://docs.google.com/document", u"doc.text", Bucket::primary,
        roleBits({ student, creator, marketing, product }), false },
    { u"coursera", u"Coursera", u"https://www.coursera.org", u"play.rectangle", Bucket::primary, roleBits({ student }),
        false },
    { u"wikipedia", u"Википедия", u"https://ru.wikipedia.org", u"books.vertical", Bucket::reference,
        roleBits({ student, analyst, creator }), false },
    { u"youtube-studio", u"YouTube Studio", u"https://studio.youtube.com", u"play.rectangle.fill", Bucket::primary,
        roleBits({ creator }), false },
    { u"substack", u"Substack", u"https://substack.com", u"newspaper", Bucket::primary, roleBits({ creator }), false },
    { u"drive", u"Google Диск", u"https://drive.google.com", u"externaldrive", Bucket::reference,
        roleBits({ student, creator, marketing, founder, designer }), false },
    { u"stripe", u"Stripe", u"https://dashboard.stripe.com", u"creditcard", Bucket::analytics, roleBits({ founder }),
        false },
    { u"gmail", u"Gmail", u"https://mail.google.com", u"envelope", Bucket::communication, everyRole, true },
    { u"calendar", u"Google Календарь", u"https://calendar.google.com", u"calendar", Bucket::communication, everyRole,
        true },
    { u"slack", u"Slack", u"https://app.slack.com", u"bubble.left.and.bubble.right", Bucket::communication,
        allButStudentAndOther, true },
    { u"maps", u"Google Карты", u"https://www.google.com/maps", u"map", Bucket::personal, everyRole, false },
    { u"youtube", u"YouTube", u"https://www.youtube.com", u"play.rectangle", Bucket::personal, everyRole, false },
};

// Up to five ids per specialisation. Shorter rows leave the remaining views empty, and the reader
// has to skip those; a sixth id does not compile.
struct ExtraServices {
    QStringView specializationID;
    std::array<QStringView, 5> serviceIDs;
};

// Each id must equal a service id in serviceRows. One that matches nothing is ignored silently,
// because it is never among the offered ids. Specialisations without a row here simply get the
// role's general defaults.
constexpr ExtraServices extraServiceRows[] = {
    { u"frontend", { u"github", u"linear", u"mdn", u"vercel", u"figma" } },
    { u"backend", { u"github", u"linear", u"stackoverflow", u"sentry" } },
    { u"apple", { u"github", u"linear", u"apple-dev", u"figma" } },
    { u"data-ml", { u"github", u"colab", u"kaggle", u"bigquery" } },
    { u"devops", { u"github", u"gitlab", u"sentry", u"vercel" } },
    { u"product-design", { u"figma", u"figjam", u"mobbin", u"linear" } },
    { u"brand", { u"figma", u"behance", u"arena", u"canva" } },
    { u"motion", { u"figma", u"behance", u"youtube" } },
    { u"ux-research", { u"dovetail", u"figma", u"notion", u"miro" } },
};

// How many of the offered services, and of the suggested-global ones, are ticked in advance.
constexpr qsizetype leadingServices = 6;
// Three services carry the flag, in the order gmail, calendar, slack. The first two are offered to
// every role, so they use up this quota before slack is reached.
constexpr qsizetype leadingGlobalServices = 2;

} // namespace

// Returns the same list on every call, so the reference stays valid between calls and callers need
// no copy. The strings are copied out of the literals once, while the list is built.
const QList<RoleSpecialization> &specializations()
{
    static const QList<RoleSpecialization> list = [] {
        QList<RoleSpecialization> result;
        result.reserve(std::size(specializationRows));
        for (const SpecializationRow &row : specializationRows)
            result.append({ row.id.toString(), row.role, row.title.toString(), row.detail.toString() });
        return result;
    }();
    return list;
}

const QList<OnboardingService> &services()
{
    static const QList<OnboardingService> list = [] {
        QList<OnboardingService> result;
        result.reserve(std::size(serviceRows));
        for (const ServiceRow &row : serviceRows) {
            QSet<ProfessionalRole> roles;
            // Unpacks the mask by testing one bit per role, so later lookups use the set and need
            // not know the bit layout. A role missing from the mask is just absent from the set.
            for (const ProfessionalRole role : allCases<ProfessionalRole>()) {
                if (row.roles & roleBit(role))
                    roles.insert(role);
            }
            result.append({ row.id.toString(), row.title.toString(), row.url.toString(), row.symbol.toString(),
                row.bucket, roles, row.suggestedGlobal });
        }
        return result;
    }();
    return list;
}

// Scans the whole shared list and returns a new one, which the caller may change without touching
// the catalog.
QList<RoleSpecialization> specializations(ProfessionalRole role)
{
    QList<RoleSpecialization> result;
    for (const RoleSpecialization &specialization : specializations()) {
        if (specialization.role == role)
            result.append(specialization);
    }
    return result;
}

// Keeps catalog order, which defaultServiceIDs relies on when it takes the leading entries.
QList<OnboardingService> services(ProfessionalRole role)
{
    QList<OnboardingService> result;
    for (const OnboardingService &service : services()) {
        if (service.roles.contains(role))
            result.append(service);
    }
    return result;
}

// Builds the set in three passes that may overlap; a service picked twice counts once. For
// developer with "frontend", the first six are github, gitlab, linear, jira, stackoverflow and
// mdn. The global pass adds gmail and calendar, and the extras add vercel and figma, since github,
// linear and mdn are already in. That makes ten ids.
QSet<QString> defaultServiceIDs(ProfessionalRole role, const std::optional<QString> &specializationID)
{
    // The list is kept for its order and the set for membership tests on the extras. The result is
    // therefore always a subset of what the role is offered.
    const QList<OnboardingService> offered = services(role);
    QSet<QString> offeredIDs;
    for (const OnboardingService &service : offered)
        offeredIDs.insert(service.id);

    QSet<QString> result;
    // The size check matters for short lists: other is offered only gmail, calendar, maps and
    // youtube, so all four are ticked here.
    for (qsizetype i = 0; i < offered.size() && i < leadingServices; ++i)
        result.insert(offered[i].id);
    // Counts the flagged services met, not the ids newly added. For other, gmail and calendar are
    // already ticked, yet they still use up the quota.
    qsizetype globals = 0;
    for (const OnboardingService &service : offered) {
        if (globals == leadingGlobalServices)
            break;
        if (service.isSuggestedGlobal) {
            result.insert(service.id);
            ++globals;
        }
    }
    // Without a specialisation the general defaults stand alone. An id that has no row leaves them
    // unchanged as well.
    if (specializationID) {
        for (const ExtraServices &row : extraServiceRows) {
            // The comparison is case-sensitive. The loop does not stop at a match, so if two rows
            // shared an id, both would contribute.
            if (row.specializationID != *specializationID)
                continue;
            // For founder with "frontend", github, linear and vercel pass the test while mdn and
            // figma are dropped, as that role is not offered them.
            for (const QStringView id : row.serviceIDs) {
                // A specialisation chosen with a role it does not belong to adds only what that
                // role is offered.
                if (!id.isEmpty() && offeredIDs.contains(id.toString()))
                    result.insert(id.toString());
            }
        }
    }
    return result;
}

} // namespace Quorvel::OnboardingCatalog
