/*
 * Checks the builder's separate steps, each called directly instead of through a whole build:
 * sorting a tab into a bucket, dropping repeated tabs, wording the session goal and making
 * automation rules. The first three are static and get all they need as arguments, while
 * makeAutomations needs a builder with a clock and reads the goals, start hour and approval flag
 * from the request. Most cases sit in tables whose rows run to the end even when one fails. The
 * helpers give tabs and modes random ids, so a rule's target is compared with the id of a mode in
 * the list.
 */
#include "QStringPrinter.h"

#include "onboarding/OnboardingConfigurationBuilder.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>

using namespace Quorvel;
using Builder = OnboardingConfigurationBuilder;

namespace {

BrowserTab tab(
    const QString &domain, const QString &title, const QString &url = QString(), TabRole role = TabRole::session)
{
    BrowserTab result;
    result.id = QUuid::createUuid();
    result.domain = domain;
    result.title = title;
    result.url = url.isEmpty() ? u"https://"_qs + domain : url;
    result.role = role;
    return result;
}

// One string covers order, role and pin together. An empty list gives an empty string, which Qt
// treats as equal to the null QString() expected by the "empty" row.
QString described(const QList<BrowserTab> &tabs)
{
    QStringList parts;
    for (const BrowserTab &each : tabs)
        parts.append(each.title + u':' + enumText(each.role) + (each.isPinned ? u"+pin"_qs : QString()));
    return parts.join(u',');
}

WorkMode mode(const QString &name, QList<BrowserTab> tabs = {}, bool archived = false)
{
    WorkMode result;
    result.id = QUuid::createUuid();
    result.name = name;
    result.tabs = std::move(tabs);
    result.isArchived = archived;
    return result;
}

} // namespace

// Domain and title both count, letter case does not, and a keyword may sit inside a longer word.
// When the two point to different buckets the earlier keyword row wins: webmail.example.com titled
// "Jira board" is communication, not planning. A tab that matches nothing is primary.
TEST(OnboardingBuilderRules, ClassifyByTheFirstMatchingKeywordRow)
{
    // The same word can weigh differently by place: calendar.google.com is communication, but
    // "Team Calendar" as a title on example.com is planning.
    const struct {
        const char *domain;
        const char *title;
        OnboardingServiceBucket bucket;
    } rows[] = {
        { "webmail.example.com", "Jira board", OnboardingServiceBucket::communication },
        { "calendar.google.com", "", OnboardingServiceBucket::communication },
        { "example.com", "MSTeamsChat", OnboardingServiceBucket::communication },
        { "example.com", "Team Calendar", OnboardingServiceBucket::planning },
        { "app.amplitude.com", "Docs.", OnboardingServiceBucket::analytics },
        { "stackoverflow.com", "Вопрос", OnboardingServiceBucket::reference },
        { "docsify.io", "Docs", OnboardingServiceBucket::primary },
        { "www.notion.so", "", OnboardingServiceBucket::planning },
        { "music.example.com", "", OnboardingServiceBucket::personal },
        { "example.com", "YOUTUBE", OnboardingServiceBucket::personal },
        { "example.com", "Пример", OnboardingServiceBucket::primary },
    };
    for (const auto &row : rows) {
        EXPECT_EQ(Builder::classify(tab(QString::fromUtf8(row.domain), QString::fromUtf8(row.title))), row.bucket)
            << row.domain << " " << row.title;
    }
}

// Of two tabs with the same url text the earlier one stays, title included. Then, if no tab is
// core or global, the first becomes core and pinned; otherwise roles and pins are left as they
// were. An empty list has no first tab to promote and stays empty.
TEST(OnboardingBuilderRules, NormalizedDropsRepeatsOfTheExactAddressAndAnchorsTheList)
{
    const QString a = u"https://a.com/x"_qs;
    const struct {
        const char *name;
        QList<BrowserTab> tabs;
        QString expected;
    } rows[] = {
        { "empty", {}, QString() },
        { "same address, other title", { tab(u"a.com"_qs, u"Первая"_qs, a), tab(u"a.com"_qs, u"Вторая"_qs, a) },
            u"Первая:core+pin"_qs },
        { "other case or trailing slash is another address",
            { tab(u"a.com"_qs, u"1"_qs, u"https://a.com/x"_qs), tab(u"a.com"_qs, u"2"_qs, u"https://A.com/x"_qs),
                tab(u"a.com"_qs, u"3"_qs, u"https://a.com/x/"_qs) },
            u"1:core+pin,2:session,3:session"_qs },
        { "a core tab further down leaves the list alone",
            { tab(u"a.com"_qs, u"1"_qs), tab(u"b.com"_qs, u"2"_qs), tab(u"c.com"_qs, u"3"_qs, {}, TabRole::core) },
            u"1:session,2:session,3:core"_qs },
        { "a global tab anchors too",
            { tab(u"a.com"_qs, u"1"_qs, {}, TabRole::reference), tab(u"b.com"_qs, u"2"_qs, {}, TabRole::global) },
            u"1:reference,2:global"_qs },
        { "session tabs only", { tab(u"a.com"_qs, u"1"_qs), tab(u"b.com"_qs, u"2"_qs) }, u"1:core+pin,2:session"_qs },
    };
    for (const auto &row : rows)
        EXPECT_EQ(described(Builder::normalized(row.tabs)), row.expected) << row.name;
}

// The typed text is trimmed before it is judged, so "   " counts as nothing typed and the id
// decides. Ids match by exact case: "frontend" gives Frontend, while "Frontend" falls back to the
// general wording like an unknown id.
TEST(OnboardingBuilderRules, SessionGoalPrefersTheTypedSpecialization)
{
    const struct {
        std::optional<QString> id;
        const char *custom;
        const char *expected;
    } rows[] = {
        { u"backend"_qs, "  Веб-платформа \n", "Продолжить: Веб-платформа" },
        { u"frontend"_qs, "", "Продолжить: Frontend" },
        { u"ux-research"_qs, "   ", "Продолжить: UX Research" },
        { std::nullopt, "", "Продолжить с места остановки" },
        { u"unknown"_qs, "", "Продолжить с места остановки" },
        { u"Frontend"_qs, "", "Продолжить с места остановки" },
    };
    for (const auto &row : rows) {
        EXPECT_EQ(Builder::sessionGoal(ProfessionalRole::other, row.id, QString::fromUtf8(row.custom)),
            QString::fromUtf8(row.expected));
    }
}

TEST(OnboardingBuilderRules, WorkdayRuleNeedsAStartHourAndAModeOtherThanPersonal)
{
    const ManualClock clock;
    const Builder builder(clock);
    OnboardingBuildRequest request;
    // Off on purpose: the workday rule is still expected to require approval below.
    request.requiresAutomationApproval = false;
    // The first mode has the personal name and the second is archived, so the rule has to pass
    // over both and target modes[2].
    const QList<WorkMode> modes = { mode(u"Личное"_qs), mode(u"Старое"_qs, {}, true), mode(u"Работа"_qs) };

    // Hour 7 checks the padding to two digits, 07:00; hour 18 needs none.
    for (const auto &[hour, detail] : { std::pair { 7, u"По будням в 07:00"_qs }, { 18, u"По будням в 18:00"_qs } }) {
        request.workdayStartHour = hour;
        const QList<AutomationRule> rules = builder.makeAutomations(modes, request);
        ASSERT_EQ(rules.size(), 1);
        EXPECT_EQ(rules[0].title, u"Предлагать «Работа» в начале дня"_qs);
        EXPECT_EQ(rules[0].detail, detail);
        EXPECT_EQ(rules[0].trigger, AutomationTrigger::time);
        EXPECT_TRUE(rules[0].enabled);
        EXPECT_TRUE(rules[0].requiresApproval);
        EXPECT_EQ(rules[0].targetModeID, modes[2].id);
        EXPECT_EQ(rules[0].hour, hour);
        EXPECT_EQ(rules[0].minute, 0);
        EXPECT_FALSE(rules[0].domain || rules[0].idleMinutes || rules[0].urlPathContains || rules[0].sourceDomain);
    }
    // Hour 0 means that no start hour is set, not midnight.
    request.workdayStartHour = 0;
    EXPECT_TRUE(builder.makeAutomations(modes, request).isEmpty());
    request.workdayStartHour = 9;
    // The first two modes are the personal and the archived one, so even with hour 9 there is no
    // mode left to suggest.
    EXPECT_TRUE(builder.makeAutomations(modes.mid(0, 2), request).isEmpty());
    EXPECT_TRUE(builder.makeAutomations({}, request).isEmpty());
}

TEST(OnboardingBuilderRules, EachDomainRoutesOnceToItsFirstMode)
{
    const ManualClock clock;
    OnboardingBuildRequest request;
    request.goals = { OnboardingGoal::routing };
    request.requiresAutomationApproval = true;
    const QList<WorkMode> modes = {
        mode(u"Первый"_qs,
            { tab(u"Docs.Example.com"_qs, u"1"_qs), tab(QString(), u"Без домена"_qs, u"about:blank"_qs) }),
        mode(u"Второй"_qs, { tab(u"docs.example.com"_qs, u"2"_qs, u"https://docs.example.com/2"_qs) }),
    };
    const QList<AutomationRule> rules = Builder(clock).makeAutomations(modes, request);
    // A size of 1 also shows that a request whose start hour was never set gets no workday rule.
    ASSERT_EQ(rules.size(), 1);
    EXPECT_EQ(rules[0].title, u"Открывать docs.example.com в «Первый»"_qs);
    EXPECT_EQ(rules[0].domain, u"docs.example.com"_qs);
    EXPECT_EQ(rules[0].targetModeID, modes[0].id);
    EXPECT_TRUE(rules[0].requiresApproval);
    EXPECT_FALSE(rules[0].hour || rules[0].minute);

    // The modes still hold the same domains; without the routing goal they give no rules.
    request.goals.clear();
    EXPECT_TRUE(Builder(clock).makeAutomations(modes, request).isEmpty());
}
