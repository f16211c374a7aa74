/*
 * Checks whole builds of the onboarding configuration, from a filled request to modes, automation
 * rules and window assignments. The profile path runs from a table: each row adjusts the wizard's
 * defaults, and the result, rendered as short text lines, is compared with the lines in the row.
 * Rendering replaces random mode ids with positions in the list, which makes results comparable.
 * Two more tests cover what the lines leave out, such as policies, times and icons, and the path
 * that turns each selected window into a mode bound to it.
 */
#include "BuildRendering.h"

#include "onboarding/OnboardingCatalog.h"
#include "onboarding/OnboardingConfigurationBuilder.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Quorvel;
using QuorvelTest::render;

// This file's fixtures and cases, kept apart from the files a unity build compiles with it.
namespace OnboardingBuilderTest {

namespace {

// The domain is passed separately and not derived from the url, so a row can describe pages such
// as about:blank that have none. The tab starts as an unpinned session tab, so any core+pin in a
// result was put there by the builder.
BrowserTab capturedTab(const QString &title, const QString &url, const QString &domain)
{
    BrowserTab tab;
    tab.id = QUuid::createUuid();
    tab.title = title;
    tab.url = url;
    tab.domain = domain;
    tab.role = TabRole::session;
    tab.lastActiveAt = QDateTime(QDate(2025, 2, 1), QTime(8, 0), Qt::UTC);
    return tab;
}

// The briefcase symbol and the name belong to the draft, not to the browser's snapshot, and come
// back as the symbol and name of the mode made from the window.
OnboardingWindowDraft window(const QString &id, bool selected, const QString &name, QList<BrowserTab> tabs)
{
    return { ChromeWindowSnapshot { id, 1, std::move(tabs) }, selected, name, QStringLiteral("briefcase") };
}

// What the wizard starts with.
OnboardingBuildRequest wizardDefaults()
{
    OnboardingBuildRequest request;
    request.path = OnboardingPath::automatic;
    request.goals = { OnboardingGoal::organize, OnboardingGoal::restore, OnboardingGoal::memory };
    request.role = ProfessionalRole::developer;
    request.specializationID = QStringLiteral("frontend");
    request.structure = WorkspaceStructure::activity;
    request.configurationDepth = OnboardingConfigurationDepth::balanced;
    // Reads the role and the specialization, so both must be set before this line.
    request.selectedServiceIDs = OnboardingCatalog::defaultServiceIDs(request.role, request.specializationID);
    request.includeStarterTabs = true;
    request.strategy = SwitchingStrategy::mixed;
    request.sleepAfterMinutes = 30;
    request.confirmDistractions = true;
    request.keepGlobalTabs = true;
    request.requiresAutomationApproval = true;
    request.workdayStartHour = 9;
    return request;
}

// The defaults with fewer moving parts, for rows about one thing.
OnboardingBuildRequest plain(const std::function<void(OnboardingBuildRequest &)> &change)
{
    // Without goals there are no routing rules, and the personal mode appears just at minimal
    // depth; hour 0 removes the workday rule. The selected services stay set, so a row that turns
    // starter tabs back on gets the default services again. The row's change runs last and can
    // override any of this.
    OnboardingBuildRequest request = wizardDefaults();
    request.goals.clear();
    request.includeStarterTabs = false;
    request.workdayStartHour = 0;
    change(request);
    return request;
}

// A set has no order, so the order of tabs in an expectation never comes from the order of ids in
// a row.
QSet<QString> ids(std::initializer_list<const char *> list)
{
    QSet<QString> result;
    for (const char *id : list)
        result.insert(QString::fromUtf8(id));
    return result;
}

// Ends with the separator, so a row appends the shortcut, the tabs and the confirm mark.
const QString communication = QStringLiteral("Коммуникации|bubble.left.and.bubble.right|");

// The expected lines are compared as lists, so their order is part of the check. Assignments have
// no column because the profile path must leave them empty in every row.
struct ProfileRow {
    const char *name;
    OnboardingBuildRequest request;
    QStringList modes;
    QStringList rules;
};

// In the mode lines "Ctrl+Alt+1||confirm" means a mode without tabs that has the distraction list,
// and a line ending in a bare "|" has neither tabs nor that list.
QList<ProfileRow> profileRows()
{
    QList<ProfileRow> rows;
    // Gmail and the calendar are shared services, so they are global and pinned in the
    // communication mode. The other modes with tabs have no global one, so their first tab becomes
    // core: Stack Overflow is promoted from reference, while MDN behind it keeps its role. Routing
    // is not among the goals, which leaves the workday rule alone.
    rows.append({ "wizard defaults", wizardDefaults(),
        { QStringLiteral("Разработка|terminal|Ctrl+Alt+1|GitHub:core+pin,GitLab:session,Linear:session,Jira:session,"
                         "Figma:session|confirm"),
            QStringLiteral("Документация|books.vertical|Ctrl+Alt+2|Stack Overflow:core+pin,MDN:reference,"
                           "Vercel:session|confirm"),
            communication + QStringLiteral("Ctrl+Alt+3|Gmail:global+pin,Google Календарь:global+pin|confirm"),
            QStringLiteral("Личное|person.crop.circle|Ctrl+Alt+4|") },
        { QStringLiteral("Предлагать «Разработка» в начале дня|По будням в 09:00|time|→0|approve") } });

    // The services are still selected, but the flag alone empties every tab list. Modes, shortcuts
    // and the workday rule stay as in the row above.
    rows.append({ "starter tabs off",
        [] {
            OnboardingBuildRequest r = wizardDefaults();
            r.includeStarterTabs = false;
            return r;
        }(),
        { QStringLiteral("Разработка|terminal|Ctrl+Alt+1||confirm"),
            QStringLiteral("Документация|books.vertical|Ctrl+Alt+2||confirm"),
            communication + QStringLiteral("Ctrl+Alt+3||confirm"),
            QStringLiteral("Личное|person.crop.circle|Ctrl+Alt+4|") },
        { QStringLiteral("Предлагать «Разработка» в начале дня|По будням в 09:00|time|→0|approve") } });

    // The manual path gives the same modes but leaves them bare. The selected window's tab, the
    // starter tabs, the routing goal and hour 9 are all present in the request, and none of them
    // yields a tab or a rule.
    rows.append({ "manual path with selected windows and hour 9",
        [] {
            OnboardingBuildRequest r = wizardDefaults();
            r.path = OnboardingPath::manual;
            r.goals.insert(OnboardingGoal::routing);
            r.windows = { window(QStringLiteral("w1"), true, QStringLiteral("Окно"),
                { capturedTab(QStringLiteral("Репозиторий"), QStringLiteral("https://github.com/a"),
                    QStringLiteral("github.com")) }) };
            return r;
        }(),
        { QStringLiteral("Разработка|terminal|Ctrl+Alt+1||confirm"),
            QStringLiteral("Документация|books.vertical|Ctrl+Alt+2||confirm"),
            communication + QStringLiteral("Ctrl+Alt+3||confirm"),
            QStringLiteral("Личное|person.crop.circle|Ctrl+Alt+4|") },
        {} });

    // Minimal depth fixes the list at the role's main mode and the personal one, whatever the
    // structure and the names say. The personal mode is there although plain cleared the organize
    // goal.
    rows.append({ "minimal depth ignores ten projects", plain([](OnboardingBuildRequest &r) {
                     r.configurationDepth = OnboardingConfigurationDepth::minimal;
                     r.structure = WorkspaceStructure::projects;
                     for (int i = 1; i <= 10; ++i)
                         r.customContextNames.append(QStringLiteral("Проект %1").arg(i));
                 }),
        { QStringLiteral("Разработка|terminal|Ctrl+Alt+1||confirm"),
            QStringLiteral("Личное|person.crop.circle|Ctrl+Alt+2|") },
        {} });

    // Against the wizard defaults the fourth mode is gone: at balanced depth the personal mode
    // comes with the organize goal.
    rows.append({ "balanced activity without organize", plain([](OnboardingBuildRequest &) {}),
        { QStringLiteral("Разработка|terminal|Ctrl+Alt+1||confirm"),
            QStringLiteral("Документация|books.vertical|Ctrl+Alt+2||confirm"),
            communication + QStringLiteral("Ctrl+Alt+3||confirm") },
        {} });

    // Modes are not merged by name. The two differ in symbol and each takes its own place in the
    // shortcut numbering, so the communication mode after them gets Ctrl+Alt+5.
    rows.append({ "marketing expanded has two modes named Аналитика", plain([](OnboardingBuildRequest &r) {
                     r.role = ProfessionalRole::marketing;
                     // The default specialization, frontend, was chosen for the developer role, so
                     // it is cleared when the role changes.
                     r.specializationID.reset();
                     r.configurationDepth = OnboardingConfigurationDepth::expanded;
                 }),
        { QStringLiteral("Кампании|megaphone|Ctrl+Alt+1||confirm"),
            QStringLiteral("Планирование|checklist|Ctrl+Alt+2||confirm"),
            QStringLiteral("Аналитика|books.vertical|Ctrl+Alt+3||confirm"),
            QStringLiteral("Аналитика|chart.xyaxis.line|Ctrl+Alt+4||confirm"),
            communication + QStringLiteral("Ctrl+Alt+5||confirm") },
        {} });

    // A count below one is raised to one, so the build still has a mode for work beside the
    // communication one.
    rows.append({ "clients with count 0", plain([](OnboardingBuildRequest &r) {
                     r.structure = WorkspaceStructure::clients;
                     r.clientCount = 0;
                 }),
        { QStringLiteral("Клиент 1|person.crop.square|Ctrl+Alt+1||confirm"),
            communication + QStringLiteral("Ctrl+Alt+2||confirm") },
        {} });

    // The last two names are cut at this depth, and the communication mode follows the four that
    // remain. With no separate documentation mode the reference services land in the first project
    // too; they keep their role there because GitHub, ahead of them, is the one promoted to core.
    // The shared services still go to communication.
    rows.append({ "six names at balanced keep four, and only the first gets tabs", plain([](OnboardingBuildRequest &r) {
                     r.structure = WorkspaceStructure::projects;
                     r.customContextNames = { "Альфа", "Бета", "Гамма", "Дельта", "Эпсилон", "Дзета" };
                     r.includeStarterTabs = true;
                 }),
        { QStringLiteral("Альфа|folder|Ctrl+Alt+1|GitHub:core+pin,GitLab:session,Linear:session,Jira:session,"
                         "Stack Overflow:reference,MDN:reference,Vercel:session,Figma:session|confirm"),
            QStringLiteral("Бета|folder|Ctrl+Alt+2||confirm"), QStringLiteral("Гамма|folder|Ctrl+Alt+3||confirm"),
            QStringLiteral("Дельта|folder|Ctrl+Alt+4||confirm"),
            communication + QStringLiteral("Ctrl+Alt+5|Gmail:global+pin,Google Календарь:global+pin|confirm") },
        {} });

    // Same names as above, so the depth alone makes the difference: six projects, then the
    // communication mode with Ctrl+Alt+7.
    rows.append({ "six names at expanded keep all six", plain([](OnboardingBuildRequest &r) {
                     r.structure = WorkspaceStructure::projects;
                     r.configurationDepth = OnboardingConfigurationDepth::expanded;
                     r.customContextNames = { "Альфа", "Бета", "Гамма", "Дельта", "Эпсилон", "Дзета" };
                 }),
        { QStringLiteral("Альфа|folder|Ctrl+Alt+1||confirm"), QStringLiteral("Бета|folder|Ctrl+Alt+2||confirm"),
            QStringLiteral("Гамма|folder|Ctrl+Alt+3||confirm"), QStringLiteral("Дельта|folder|Ctrl+Alt+4||confirm"),
            QStringLiteral("Эпсилон|folder|Ctrl+Alt+5||confirm"), QStringLiteral("Дзета|folder|Ctrl+Alt+6||confirm"),
            communication + QStringLiteral("Ctrl+Alt+7||confirm") },
        {} });

    // Nine names are cut to eight, and the communication mode and the personal one, brought by
    // organize, make 8 + 1 + 1 = 10. Shortcuts run from Ctrl+Alt+1 to Ctrl+Alt+9, so the last mode
    // shows a dash instead.
    rows.append({ "ten modes: the tenth has no hot key", plain([](OnboardingBuildRequest &r) {
                     r.structure = WorkspaceStructure::projects;
                     r.configurationDepth = OnboardingConfigurationDepth::expanded;
                     r.goals = { OnboardingGoal::organize };
                     for (int i = 1; i <= 9; ++i)
                         r.customContextNames.append(QStringLiteral("П%1").arg(i));
                 }),
        [] {
            QStringList modes;
            // The marker %1 stands twice in the text, and arg fills both places: the name and the
            // digit of the shortcut.
            for (int i = 1; i <= 8; ++i)
                modes.append(QStringLiteral("П%1|folder|Ctrl+Alt+%1||confirm").arg(i));
            modes.append(communication + QStringLiteral("Ctrl+Alt+9||confirm"));
            modes.append(QStringLiteral("Личное|person.crop.circle|—|"));
            return modes;
        }(),
        {} });

    // No names are typed here, so they are numbered from the count, which is limited to eight.
    rows.append({ "a stored project count of 2^31 makes eight names at most", plain([](OnboardingBuildRequest &r) {
                     r.structure = WorkspaceStructure::projects;
                     r.configurationDepth = OnboardingConfigurationDepth::expanded;
                     // 2147483648 is one above the largest 32-bit signed value. The limit has to
                     // be applied to the 64-bit number: narrowed first, it could turn negative and
                     // give one project instead of eight. Widening before the shift keeps the
                     // value positive.
                     r.projectCount = qint64(1) << 31;
                 }),
        [] {
            QStringList modes;
            for (int i = 1; i <= 8; ++i)
                modes.append(QStringLiteral("Проект %1|folder|Ctrl+Alt+%1||confirm").arg(i));
            modes.append(communication + QStringLiteral("Ctrl+Alt+9||confirm"));
            return modes;
        }(),
        {} });

    // A name of spaces, a line break and a tab is blank once trimmed, so the mode takes the
    // fallback name Работа. With confirmDistractions off the work mode loses its confirm mark as
    // well.
    rows.append({ "role other with a blank name", plain([](OnboardingBuildRequest &r) {
                     r.role = ProfessionalRole::other;
                     r.customRoleName = QStringLiteral(" \n\t ");
                     r.configurationDepth = OnboardingConfigurationDepth::minimal;
                     r.confirmDistractions = false;
                 }),
        { QStringLiteral("Работа|slider.horizontal.3|Ctrl+Alt+1|"),
            QStringLiteral("Личное|person.crop.circle|Ctrl+Alt+2|") },
        {} });

    // The role is still developer here, so the typed name has no effect and the mode keeps the
    // developer title.
    rows.append({ "another role ignores the custom role name", plain([](OnboardingBuildRequest &r) {
                     r.customRoleName = QStringLiteral("Пилот");
                     r.configurationDepth = OnboardingConfigurationDepth::minimal;
                     r.confirmDistractions = false;
                 }),
        { QStringLiteral("Разработка|terminal|Ctrl+Alt+1|"), QStringLiteral("Личное|person.crop.circle|Ctrl+Alt+2|") },
        {} });

    // With keepGlobalTabs off, Gmail and the calendar are ordinary session tabs, and as minimal
    // depth has no communication mode they join the first one. YouTube goes to the personal mode
    // and, being first there, is promoted. The id missing from the catalog is skipped without an
    // error.
    rows.append({ "without shared tabs the first service of a mode is core", plain([](OnboardingBuildRequest &r) {
                     r.configurationDepth = OnboardingConfigurationDepth::minimal;
                     r.includeStarterTabs = true;
                     r.keepGlobalTabs = false;
                     r.selectedServiceIDs = ids({ "youtube", "calendar", "gmail", "mdn", "github", "not-in-catalog" });
                 }),
        { QStringLiteral("Разработка|terminal|Ctrl+Alt+1|GitHub:core+pin,MDN:reference,Gmail:session,"
                         "Google Календарь:session|confirm"),
            QStringLiteral("Личное|person.crop.circle|Ctrl+Alt+2|YouTube:core+pin") },
        {} });

    // Balanced depth without organize makes no personal mode, so YouTube is put in the first mode
    // rather than lost.
    rows.append({ "a personal service without a personal mode lands in the first", plain([](OnboardingBuildRequest &r) {
                     r.includeStarterTabs = true;
                     r.selectedServiceIDs = ids({ "youtube" });
                 }),
        { QStringLiteral("Разработка|terminal|Ctrl+Alt+1|YouTube:core+pin|confirm"),
            QStringLiteral("Документация|books.vertical|Ctrl+Alt+2||confirm"),
            communication + QStringLiteral("Ctrl+Alt+3||confirm") },
        {} });

    // Repeats are dropped within one mode, not across the build: Почта in the first mode and Gmail
    // in communication share an address and both stay. The second custom entry differs from the
    // first in case and a trailing slash yet still counts as its repeat, so typed addresses are
    // brought to one form before they are compared.
    rows.append({ "one address twice in a mode is dropped, in two modes kept",
        plain([](OnboardingBuildRequest &r) {
            r.includeStarterTabs = true;
            r.selectedServiceIDs = ids({ "gmail" });
            // All the entries share this id to show that repeats go by address: Вики has the same
            // id and is kept.
            const QUuid id = QUuid::createUuid();
            // An address with a space in the host and one made of blanks give no tab, and the
            // entries after them are still read.
            r.customServices
                = { { id, QStringLiteral("Почта"), QStringLiteral("https://mail.google.com"), std::nullopt },
                      { id, QStringLiteral("Почта ещё раз"), QStringLiteral("HTTPS://MAIL.google.com/"), std::nullopt },
                      { id, QStringLiteral("Не адрес"), QStringLiteral("http://exa mple.com"), std::nullopt },
                      { id, QStringLiteral("Пусто"), QStringLiteral("  "), std::nullopt },
                      { id, QStringLiteral("Вики"), QStringLiteral("https://wiki.example.com/start"), std::nullopt } };
        }),
        { QStringLiteral("Разработка|terminal|Ctrl+Alt+1|Почта:core+pin,Вики:session|confirm"),
            QStringLiteral("Документация|books.vertical|Ctrl+Alt+2||confirm"),
            communication + QStringLiteral("Ctrl+Alt+3|Gmail:global+pin|confirm") },
        {} });

    rows.append(
        { "captured tabs: only web pages, routed by their keywords", plain([](OnboardingBuildRequest &r) {
             r.configurationDepth = OnboardingConfigurationDepth::minimal;
             r.windows = {
                 window(QStringLiteral("w1"), true, QStringLiteral("Окно"),
                     { capturedTab(QStringLiteral("Расширения"), QStringLiteral("chrome://extensions"), QString()),
                         capturedTab(QStringLiteral("Пусто"), QStringLiteral("about:blank"), QString()),
                         capturedTab(QStringLiteral("Файл"), QStringLiteral("file:///home/u/a.txt"), QString()),
                         capturedTab(QStringLiteral("Данные"), QStringLiteral("data:text/plain,hi"), QString()),
                         capturedTab(QStringLiteral("Не разобрать"), QStringLiteral("https://a b"), QString()),
                         capturedTab(QStringLiteral("Пример"), QStringLiteral("HTTPS://Example.com/page"),
                             QStringLiteral("example.com")),
                         capturedTab(QStringLiteral("Видео"), QStringLiteral("https://www.youtube.com/watch"),
                             QStringLiteral("www.youtube.com")) }),
                 window(QStringLiteral("w2"), false, QStringLiteral("Другое"),
                     { capturedTab(QStringLiteral("Не выбрано"), QStringLiteral("https://unselected.example"),
                         QStringLiteral("unselected.example")) }),
             };
         }),
            { QStringLiteral("Разработка|terminal|Ctrl+Alt+1|Пример:core+pin|confirm"),
                QStringLiteral("Личное|person.crop.circle|Ctrl+Alt+2|Видео:core+pin") },
            {} });

    // Routing rules come first, in the order of modes and tabs, and the workday rule is last. Both
    // GitHub tabs have the domain github.com once it is in lower case, so they share one rule. The
    // documentation mode has no tabs, which is why the targets go from position 0 to 2. Approval
    // is off in the request: routing rules become auto, while the workday rule stays on approve.
    rows.append({ "routing rules follow the request, the workday rule always asks",
        plain([](OnboardingBuildRequest &r) {
            r.goals = { OnboardingGoal::routing };
            r.workdayStartHour = 7;
            r.requiresAutomationApproval = false;
            r.includeStarterTabs = true;
            r.selectedServiceIDs = ids({ "github", "gmail", "calendar" });
            r.customServices = { { QUuid::createUuid(), QStringLiteral("GitHub Org"),
                QStringLiteral("https://GitHub.com/org"), std::nullopt } };
        }),
        { QStringLiteral("Разработка|terminal|Ctrl+Alt+1|GitHub:core+pin,GitHub Org:session|confirm"),
            QStringLiteral("Документация|books.vertical|Ctrl+Alt+2||confirm"),
            communication + QStringLiteral("Ctrl+Alt+3|Gmail:global+pin,Google Календарь:global+pin|confirm") },
        { QStringLiteral("Открывать github.com в «Разработка»|Автоматическая маршрутизация по домену|domain|→0|auto"),
            QStringLiteral(
                "Открывать mail.google.com в «Коммуникации»|Автоматическая маршрутизация по домену|domain|→2|auto"),
            QStringLiteral(
                "Открывать calendar.google.com в «Коммуникации»|Автоматическая маршрутизация по домену|domain|→2|auto"),
            QStringLiteral("Предлагать «Разработка» в начале дня|По будням в 07:00|time|→0|approve") } });
    return rows;
}

} // namespace

// One builder serves all the rows. The trace names the failing row, and the checks let the rest
// run on. Some rows have selected windows, but this path must not bind a mode to any of them.
TEST(OnboardingBuilder, ProfilePathFromATableOfRequests)
{
    const ManualClock clock;
    const OnboardingConfigurationBuilder builder(clock);
    for (const ProfileRow &row : profileRows()) {
        SCOPED_TRACE(row.name);
        const OnboardingBuildResult result = builder.buildFromProfile(row.request);
        const QuorvelTest::RenderedBuild rendered = render(result);
        EXPECT_EQ(rendered.modes, row.modes);
        EXPECT_EQ(rendered.rules, row.rules);
        EXPECT_TRUE(result.assignments.isEmpty());
    }
}

// Looks at the fields that the rendered lines leave out. The clock is set to a known moment
// because updatedAt and the tabs' lastActiveAt must both come from it.
TEST(OnboardingBuilder, GeneratedModesCarryEveryPolicyOfTheRequest)
{
    const ManualClock clock(QDateTime(QDate(2025, 4, 2), QTime(10, 0), Qt::UTC));
    OnboardingBuildRequest request = wizardDefaults();
    // Organize has to be among the goals: it brings the personal mode, the fourth and last, which
    // is checked further down.
    request.goals = { OnboardingGoal::focus, OnboardingGoal::cleanExit, OnboardingGoal::organize };
    // Custom services follow the catalog's, so this one is expected as the last tab of the first
    // mode, with its logo path as the tab's icon.
    request.customServices = { { QUuid::createUuid(), QStringLiteral("Лого"), QStringLiteral("https://logo.example"),
        QStringLiteral("/icons/onboarding-1.png") } };
    const OnboardingBuildResult result = OnboardingConfigurationBuilder(clock).buildFromProfile(request);
    // Stops the test here if the count is wrong, since first() and last() must not be called on an
    // empty list.
    ASSERT_EQ(result.modes.size(), 4);

    const WorkMode &first = result.modes.first();
    EXPECT_EQ(first.strategy, SwitchingStrategy::mixed);
    EXPECT_EQ(first.sessionGoal, QStringLiteral("Продолжить: Frontend"));
    EXPECT_EQ(first.focusPolicy.confirmDomains, OnboardingConfigurationBuilder::distractionDomains());
    EXPECT_TRUE(first.focusPolicy.disableAutoplay);
    // The 30 is sleepAfterMinutes from the request. The extra parentheses keep the macro from
    // splitting the braces at their commas.
    EXPECT_EQ(first.memoryPolicy, (MemoryPolicy { 30, true, true }));
    EXPECT_EQ(first.updatedAt, clock.now());
    EXPECT_FALSE(first.isArchived);
    EXPECT_FALSE(first.accentHex || first.customIconPath || first.parentModeID);
    EXPECT_EQ(OnboardingConfigurationBuilder::distractionDomains(),
        QStringList({ QStringLiteral("youtube.com"), QStringLiteral("reddit.com"), QStringLiteral("x.com") }));

    // A tab made from the catalog has never been open in a browser, so its native id, memory
    // estimate and group stay unset and its last activity is the time of the build.
    const BrowserTab &github = first.tabs.first();
    EXPECT_EQ(github.url, QStringLiteral("https://github.com"));
    EXPECT_EQ(github.domain, QStringLiteral("github.com"));
    EXPECT_EQ(github.lastActiveAt, clock.now());
    EXPECT_FALSE(github.browserNativeID || github.estimatedMemoryMB || github.groupName || github.customIconPath);
    const BrowserTab &logo = first.tabs.last();
    EXPECT_EQ(logo.title, QStringLiteral("Лого"));
    EXPECT_EQ(logo.customIconPath, QStringLiteral("/icons/onboarding-1.png"));

    // The personal mode is spared the confirmations.
    EXPECT_TRUE(result.modes.last().focusPolicy.confirmDomains.isEmpty());

    // Two builds agree on everything but identifiers.
    const OnboardingBuildResult again = OnboardingConfigurationBuilder(clock).buildFromProfile(request);
    // Mode lines contain no ids, so they can be equal although each build gives its modes new
    // ones.
    EXPECT_EQ(render(again).modes, render(result).modes);
    EXPECT_NE(again.modes.first().id, first.id);
}

TEST(OnboardingBuilder, WindowPathMakesOneModePerSelectedWindowBoundToIt)
{
    const ManualClock clock;
    OnboardingBuildRequest request = wizardDefaults();
    request.path = OnboardingPath::chooseWindows;
    request.goals = { OnboardingGoal::routing };
    request.workdayStartHour = 18;
    // The domain has capitals so that the routing rule below has to show it in lower case.
    const BrowserTab github
        = capturedTab(QStringLiteral("GitHub"), QStringLiteral("https://github.com/a"), QStringLiteral("GitHub.com"));
    // The url is the same and the title is not, so the result shows which of the two was kept: the
    // earlier, GitHub.
    BrowserTab githubAgain = github;
    githubAgain.title = QStringLiteral("Тот же адрес");
    // Unselected windows stand before and between the selected ones, so shortcuts must count
    // modes, not windows: w2 and w4 get 1 and 2. The window named Личное also gets the confirm
    // mark here, unlike the personal mode of the profile path.
    request.windows = {
        window(QStringLiteral("w1"), false, QStringLiteral("Не выбрано"), { github }),
        window(QStringLiteral("w2"), true, QStringLiteral("Личное"),
            { github, githubAgain,
                capturedTab(QStringLiteral("Настройки"), QStringLiteral("chrome://settings"), QString()) }),
        window(QStringLiteral("w3"), false, QStringLiteral("Тоже нет"), {}),
        window(QStringLiteral("w4"), true, QStringLiteral("  Почта \n"),
            { capturedTab(QStringLiteral("Без адреса"), QStringLiteral("about:blank"), QString()) }),
    };
    const QuorvelTest::RenderedBuild rendered = render(OnboardingConfigurationBuilder(clock).buildFromWindows(request));
    EXPECT_EQ(rendered.modes,
        QStringList({ QStringLiteral("Личное|briefcase|Ctrl+Alt+1|GitHub:core+pin,Настройки:session|confirm"),
            QStringLiteral("Почта|briefcase|Ctrl+Alt+2|Без адреса:core+pin|confirm") }));
    // The tabs without a domain give no routing rule. The workday rule passes over Личное because
    // of its name, even though it came from a window, and suggests Почта at position 1.
    EXPECT_EQ(rendered.rules,
        QStringList({ QStringLiteral(
                          "Открывать github.com в «Личное»|Автоматическая маршрутизация по домену|domain|→0|approve"),
            QStringLiteral("Предлагать «Почта» в начале дня|По будням в 18:00|time|→1|approve") }));
    // The build maps mode ids to window ids. The rendered lines are sorted, so the order in which
    // the map is walked does not matter.
    EXPECT_EQ(rendered.assignments, QStringList({ QStringLiteral("0→w2"), QStringLiteral("1→w4") }));

    // Three unselected windows and one selected: one mode with the first hot key.
    request.windows[1].isSelected = false;
    request.windows[3].isSelected = false;
    request.windows[2].isSelected = true;
    // The window now selected, w3, is third in the list and has no tabs. It still gives a mode,
    // and no tab is made up to anchor it.
    const OnboardingBuildResult single = OnboardingConfigurationBuilder(clock).buildFromWindows(request);
    ASSERT_EQ(single.modes.size(), 1);
    EXPECT_EQ(single.modes.first().shortcut, QStringLiteral("Ctrl+Alt+1"));
    EXPECT_TRUE(single.modes.first().tabs.isEmpty());
}

} // namespace OnboardingBuilderTest
