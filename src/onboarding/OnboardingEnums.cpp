/*
 * Holds the constant tables behind the onboarding enums: the names of their cases, and the Russian
 * titles and details with a symbol name for display. The enumCases specialisations hand out the
 * name tables, while title(), detail() and symbol() fetch a row through textOf(). The two kinds
 * are tied to the enum differently: a name entry carries its value, but a text row is found by the
 * value's number alone. A new or moved enumerator therefore needs its text row at the same
 * position.
 */
#include "onboarding/OnboardingEnums.h"

namespace Quorvel {

namespace {

// Each name stands beside its value, so reordering the entries cannot give a role the wrong name.
// It only changes the order seen by code that walks the span.
constexpr EnumCase<ProfessionalRole> roleCases[] = {
    { ProfessionalRole::developer, u"developer" },
    { ProfessionalRole::designer, u"designer" },
    { ProfessionalRole::product, u"product" },
    { ProfessionalRole::marketing, u"marketing" },
    { ProfessionalRole::analyst, u"analyst" },
    { ProfessionalRole::student, u"student" },
    { ProfessionalRole::creator, u"creator" },
    { ProfessionalRole::founder, u"founder" },
    { ProfessionalRole::other, u"other" },
};

constexpr EnumCase<OnboardingGoal> goalCases[] = {
    { OnboardingGoal::organize, u"organize" },
    { OnboardingGoal::restore, u"restore" },
    { OnboardingGoal::memory, u"memory" },
    { OnboardingGoal::focus, u"focus" },
    { OnboardingGoal::routing, u"routing" },
    { OnboardingGoal::projects, u"projects" },
    { OnboardingGoal::globalTabs, u"globalTabs" },
    { OnboardingGoal::cleanExit, u"cleanExit" },
};

// Paths have names only; no text table or title() belongs to them here.
constexpr EnumCase<OnboardingPath> pathCases[] = {
    { OnboardingPath::automatic, u"automatic" },
    { OnboardingPath::chooseWindows, u"chooseWindows" },
    { OnboardingPath::manual, u"manual" },
    { OnboardingPath::keepExisting, u"keepExisting" },
};

// A name has to be unique only within its own enum: "projects" is also a goal and "minimal" also a
// configuration depth, and the enum type asked for tells them apart.
constexpr EnumCase<WorkspaceStructure> structureCases[] = {
    { WorkspaceStructure::activity, u"activity" },
    { WorkspaceStructure::projects, u"projects" },
    { WorkspaceStructure::clients, u"clients" },
    { WorkspaceStructure::minimal, u"minimal" },
};

constexpr EnumCase<OnboardingConfigurationDepth> depthCases[] = {
    { OnboardingConfigurationDepth::minimal, u"minimal" },
    { OnboardingConfigurationDepth::balanced, u"balanced" },
    { OnboardingConfigurationDepth::expanded, u"expanded" },
};

// Like the paths, the buckets have names but no display texts.
constexpr EnumCase<OnboardingServiceBucket> bucketCases[] = {
    { OnboardingServiceBucket::primary, u"primary" },
    { OnboardingServiceBucket::planning, u"planning" },
    { OnboardingServiceBucket::reference, u"reference" },
    { OnboardingServiceBucket::communication, u"communication" },
    { OnboardingServiceBucket::analytics, u"analytics" },
    { OnboardingServiceBucket::personal, u"personal" },
};

// Views rather than QString let the tables be constexpr. They point at string literals, which last
// as long as the program, so the views do not dangle.
struct DisplayText {
    QStringView title;
    QStringView detail;
    QStringView symbol;
};

// Indexed by the case's position in declaration order.
constexpr DisplayText roleTexts[] = {
    { u"Разработчик", u"Код, документация, задачи и инфраструктура", u"terminal" },
    { u"Дизайнер", u"Макеты, референсы и исследования", u"paintbrush.pointed" },
    { u"Продакт / менеджер", u"Планирование, команда и обратная связь", u"point.3.connected.trianglepath.dotted" },
    { u"Маркетолог", u"Кампании, контент и аналитика", u"megaphone" },
    { u"Аналитик / исследователь", u"Данные, источники и отчёты", u"chart.xyaxis.line" },
    { u"Студент", u"Материалы, занятия и конспекты", u"graduationcap" },
    { u"Автор / создатель", u"Производство, публикация и идеи", u"camera.aperture" },
    { u"Основатель", u"Команда, продажи и операционные задачи", u"building.2" },
    { u"Другая роль", u"Соберите собственную систему", u"slider.horizontal.3" },
};

// Row n belongs to the goal with value n: focus has value 3 and gets the fourth row. A goal
// inserted in the middle of the enum without a row at the same place would shift the texts of all
// later goals by one, and the compiler would not notice.
constexpr DisplayText goalTexts[] = {
    { u"Разделить работу и личное", u"Отдельные окна и вкладки для разных контекстов.", u"square.grid.2x2" },
    { u"Возвращаться к задаче с того же места", u"Снимки и точное восстановление каждой сессии.",
        u"clock.arrow.circlepath" },
    { u"Снизить нагрузку на память", u"Усыпление фоновых вкладок по выбранному таймеру.", u"memorychip" },
    { u"Меньше отвлекаться", u"Подтверждение перед отвлекающими сайтами.", u"scope" },
    { u"Автоматически раскладывать ссылки", u"Домены сами попадут в подходящий режим.", u"arrow.triangle.branch" },
    { u"Работать с проектами или клиентами", u"Независимые пространства для проектов и клиентов.",
        u"folder.badge.gearshape" },
    { u"Сохранить общие вкладки между режимами", u"Почта, календарь и музыка остаются рядом.", u"globe" },
    { u"Закрывать временное после завершения", u"Временные вкладки уходят во входящие или архив.", u"sparkles" },
};

// The rows follow the enum: activity, projects, clients, minimal. The last one, minimal, is the
// pair of work and personal modes.
constexpr DisplayText structureTexts[] = {
    { u"По типу работы", u"Основная работа, материалы и коммуникации.", u"square.stack.3d.up" },
    { u"По проектам", u"Каждая инициатива живёт отдельно.", u"folder" },
    { u"По клиентам", u"Отдельное пространство на каждого клиента.", u"person.2" },
    { u"Работа + личное", u"Самая простая система из двух режимов.", u"rectangle.split.2x1" },
};

// The symbol column is empty because depths have no symbol() overload, so it is not read.
constexpr DisplayText depthTexts[] = {
    { u"Минимальная", u"2–3 режима, минимум правил", {} },
    { u"Сбалансированная", u"Контексты без лишней сложности", {} },
    { u"Расширенная", u"Отдельные этапы, аналитика и коммуникации", {} },
};

// Finds the row for a value. N is deduced from the array, so the bound follows the table when rows
// are added. The result refers to the table itself, which exists for the whole run.
template<typename E, size_t N> const DisplayText &textOf(const DisplayText (&table)[N], E value)
{
    // Row 0 is the fallback below, so a table must have at least one row.
    static_assert(N > 0);
    // A negative value becomes a very large size_t, so the one comparison with N covers both ends
    // of the range.
    const auto index = size_t(value);
    Q_ASSERT(index < N);
    // Q_ASSERT stops a debug build but is normally compiled out of a release build, where this
    // test takes over. With the three depth rows, a value of 3 would give row 0, the minimal
    // depth, instead of reading past the end.
    return table[index < N ? index : 0];
}

} // namespace

// The span takes its length from the array, so a new case needs no count changed. It owns nothing
// and points at a table that exists for the whole run, so callers may keep it.
template<> std::span<const EnumCase<ProfessionalRole>> enumCases<ProfessionalRole>()
{
    return roleCases;
}
template<> std::span<const EnumCase<OnboardingGoal>> enumCases<OnboardingGoal>()
{
    return goalCases;
}
template<> std::span<const EnumCase<OnboardingPath>> enumCases<OnboardingPath>()
{
    return pathCases;
}
template<> std::span<const EnumCase<WorkspaceStructure>> enumCases<WorkspaceStructure>()
{
    return structureCases;
}
template<> std::span<const EnumCase<OnboardingConfigurationDepth>> enumCases<OnboardingConfigurationDepth>()
{
    return depthCases;
}
template<> std::span<const EnumCase<OnboardingServiceBucket>> enumCases<OnboardingServiceBucket>()
{
    return bucketCases;
}

// The overloads are told apart by the enum type alone, and each one names the table for its type.
// toString() copies the text, so the caller owns the result.
QString title(ProfessionalRole role)
{
    return textOf(roleTexts, role).title.toString();
}
QString detail(ProfessionalRole role)
{
    return textOf(roleTexts, role).detail.toString();
}
QString symbol(ProfessionalRole role)
{
    return textOf(roleTexts, role).symbol.toString();
}
QString title(OnboardingGoal goal)
{
    return textOf(goalTexts, goal).title.toString();
}
QString detail(OnboardingGoal goal)
{
    return textOf(goalTexts, goal).detail.toString();
}
QString symbol(OnboardingGoal goal)
{
    return textOf(goalTexts, goal).symbol.toString();
}
QString title(WorkspaceStructure structure)
{
    return textOf(structureTexts, structure).title.toString();
}
QString detail(WorkspaceStructure structure)
{
    return textOf(structureTexts, structure).detail.toString();
}
QString symbol(WorkspaceStructure structure)
{
    return textOf(structureTexts, structure).symbol.toString();
}
// Depths get a title and a detail only, in line with the empty symbols in depthTexts.
QString title(OnboardingConfigurationDepth depth)
{
    return textOf(depthTexts, depth).title.toString();
}
QString detail(OnboardingConfigurationDepth depth)
{
    return textOf(depthTexts, depth).detail.toString();
}

} // namespace Quorvel
