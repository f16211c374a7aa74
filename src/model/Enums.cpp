/*
 * Holds the fixed tables and switches that turn the model's enumerations into stored text,
 * on-screen titles, symbol names and browser identities. The enumCases specialisations hand the
 * case tables to the header's templates, which search them to write, read and list cases. Browser
 * facts come from browserIdentities instead: identity() indexes it by enumerator value, while the
 * detect functions walk browserKindCases and compare each identity with the text given. The tables
 * are constant, so the functions share no changing state and need no order of calls.
 */
#include "model/Enums.h"

namespace Quorvel {

using namespace Qt::StringLiterals;

namespace {

// The texts go into stored data, so respelling one would leave enumFromText unable to read what
// was written before. A case without a row would get a null string from enumText and be missing
// from allCases.
constexpr EnumCase<TabRole> tabRoleCases[] = {
    { TabRole::core, u"core" },
    { TabRole::session, u"session" },
    { TabRole::temporary, u"temporary" },
    { TabRole::reference, u"reference" },
    { TabRole::global, u"global" },
};

constexpr EnumCase<SwitchingStrategy> switchingStrategyCases[] = {
    { SwitchingStrategy::archive, u"archive" },
    { SwitchingStrategy::sleep, u"sleep" },
    { SwitchingStrategy::mixed, u"mixed" },
};

// The rows must follow the enum's own order: the check below compares browserIdentities with this
// table, while identity() indexes by the enumerator's value.
constexpr EnumCase<BrowserKind> browserKindCases[] = {
    { BrowserKind::chrome, u"chrome" },
    { BrowserKind::brave, u"brave" },
    { BrowserKind::edge, u"edge" },
    { BrowserKind::chromium, u"chromium" },
    { BrowserKind::safari, u"safari" },
    { BrowserKind::firefox, u"firefox" },
};

constexpr EnumCase<AppDestination> appDestinationCases[] = {
    { AppDestination::home, u"home" },
    { AppDestination::modes, u"modes" },
    { AppDestination::session, u"session" },
    { AppDestination::inbox, u"inbox" },
    { AppDestination::history, u"history" },
    { AppDestination::automations, u"automations" },
    { AppDestination::focus, u"focus" },
    { AppDestination::memory, u"memory" },
    { AppDestination::connections, u"connections" },
};

constexpr EnumCase<HistoryEventKind> historyEventKindCases[] = {
    { HistoryEventKind::switchMode, u"switchMode" },
    { HistoryEventKind::snapshot, u"snapshot" },
    { HistoryEventKind::closedTabs, u"closedTabs" },
    { HistoryEventKind::restored, u"restored" },
    { HistoryEventKind::modeChanged, u"modeChanged" },
    { HistoryEventKind::connectorError, u"connectorError" },
};

constexpr EnumCase<AutomationTrigger> automationTriggerCases[] = {
    { AutomationTrigger::domain, u"domain" },
    { AutomationTrigger::idle, u"idle" },
    { AutomationTrigger::time, u"time" },
    { AutomationTrigger::meeting, u"meeting" },
    { AutomationTrigger::externalLink, u"externalLink" },
    { AutomationTrigger::exitMode, u"exitMode" },
};

// What each browser is called on both platforms. The Linux names are what the Debian packages
// (and the vendors' own .deb repositories) install: the executables on PATH, the desktop entries
// in /usr/share/applications and the WM_CLASS their X11 windows carry.
struct BrowserIdentity {
    // Read only by the compile-time order check; lookups go by row index.
    BrowserKind kind;
    QStringView bundleIdentifier;
    QStringView displayName;
    bool chromiumFamily;
    // In order of preference. existsOnLinux takes an empty first slot to mean the browser is
    // absent, so a single name belongs in the first slot.
    std::array<QStringView, 2> executables;
    // Every filled slot must end in ".desktop", because detection chops that many characters off
    // without looking at them.
    std::array<QStringView, 2> desktopEntries;
    // Capitals do not matter to detection, but windowClasses() hands the names out as spelled
    // here.
    std::array<QStringView, 2> windowClasses;
};

// Rows sit in enumerator order because the enumerator is the index: firefox has the value 5 and
// must be the sixth row. Unused slots are empty views, which nonEmpty and the detect functions
// skip.
constexpr BrowserIdentity browserIdentities[] = {
    { BrowserKind::chrome, u"com.google.Chrome", u"Google Chrome", true, { u"google-chrome-stable", u"google-chrome" },
        { u"google-chrome.desktop", {} }, { u"Google-chrome", {} } },
    { BrowserKind::brave, u"com.brave.Browser", u"Brave", true, { u"brave-browser", u"brave" },
        { u"brave-browser.desktop", {} }, { u"Brave-browser", {} } },
    { BrowserKind::edge, u"com.microsoft.edgemac", u"Microsoft Edge", true,
        { u"microsoft-edge-stable", u"microsoft-edge" }, { u"microsoft-edge.desktop", {} }, { u"Microsoft-edge", {} } },
    // Debian ships "chromium"; Ubuntu's older packages used "chromium-browser" throughout.
    { BrowserKind::chromium, u"org.chromium.Chromium", u"Chromium", true, { u"chromium", u"chromium-browser" },
        { u"chromium.desktop", u"chromium-browser.desktop" }, { u"Chromium", u"Chromium-browser" } },
    { BrowserKind::safari, u"com.apple.Safari", u"Safari", false, {}, {}, {} },
    // Firefox's window class is "firefox" (older releases: "Firefox"); Debian's ESR build names
    // itself "firefox-esr" everywhere.
    { BrowserKind::firefox, u"org.mozilla.firefox", u"Firefox", false, { u"firefox", u"firefox-esr" },
        { u"firefox.desktop", u"firefox-esr.desktop" }, { u"firefox", u"firefox-esr" } },
};

// Compares the kinds row by row, then the lengths, so that a missing last row fails too. An
// identity table longer than the case table also breaks the build, since reading past an array's
// end is not allowed in a constant expression.
constexpr bool identitiesInDeclarationOrder()
{
    for (std::size_t i = 0; i < std::size(browserIdentities); ++i) {
        if (browserIdentities[i].kind != browserKindCases[i].value)
            return false;
    }
    return std::size(browserIdentities) == std::size(browserKindCases);
}
static_assert(identitiesInDeclarationOrder());

// The kind must be a declared enumerator, since it becomes an index without a range check. The
// reference is to a static table and stays valid.
const BrowserIdentity &identity(BrowserKind kind)
{
    return browserIdentities[static_cast<std::size_t>(kind)];
}

// Copies the filled slots in table order, so the order of preference survives. Chrome's desktop
// entries give a list of one, Chromium's a list of two and Safari's an empty list.
QStringList nonEmpty(const std::array<QStringView, 2> &names)
{
    QStringList result;
    for (const QStringView name : names) {
        if (!name.isEmpty())
            result.append(name.toString());
    }
    return result;
}

} // namespace

// The spans here and below view arrays of static lifetime, so a caller may keep them. The primary
// template has no definition, so an enumeration without a specialisation fails to link when its
// cases are asked for.
template<> std::span<const EnumCase<TabRole>> enumCases<TabRole>()
{
    return tabRoleCases;
}
template<> std::span<const EnumCase<SwitchingStrategy>> enumCases<SwitchingStrategy>()
{
    return switchingStrategyCases;
}
template<> std::span<const EnumCase<BrowserKind>> enumCases<BrowserKind>()
{
    return browserKindCases;
}
template<> std::span<const EnumCase<AppDestination>> enumCases<AppDestination>()
{
    return appDestinationCases;
}
template<> std::span<const EnumCase<HistoryEventKind>> enumCases<HistoryEventKind>()
{
    return historyEventKindCases;
}
template<> std::span<const EnumCase<AutomationTrigger>> enumCases<AutomationTrigger>()
{
    return automationTriggerCases;
}

// Titles are Russian text for display, separate from the stored case names, so rewording one
// leaves stored data readable.
QString title(TabRole role)
{
    switch (role) {
    case TabRole::core:
        return u"Основная"_s;
    case TabRole::session:
        return u"Сессия"_s;
    case TabRole::temporary:
        return u"Временная"_s;
    case TabRole::reference:
        return u"Справочная"_s;
    case TabRole::global:
        return u"Глобальная"_s;
    }
    // Reached only by a value outside the declared cases. Without a default label, a compiler that
    // checks switches over enumerations can point out a case added later and not handled.
    return {};
}

// Symbol names are not unique across the enumerations: "globe" also stands for
// AutomationTrigger::domain, so a name alone cannot be turned back into a case.
QString symbol(TabRole role)
{
    switch (role) {
    case TabRole::core:
        return u"diamond.fill"_s;
    case TabRole::session:
        return u"circle.fill"_s;
    case TabRole::temporary:
        return u"clock.fill"_s;
    case TabRole::reference:
        return u"bookmark.fill"_s;
    case TabRole::global:
        return u"globe"_s;
    }
    return {};
}

QString title(SwitchingStrategy strategy)
{
    switch (strategy) {
    case SwitchingStrategy::archive:
        return u"Архивация"_s;
    case SwitchingStrategy::sleep:
        return u"Сон"_s;
    case SwitchingStrategy::mixed:
        return u"Смешанный"_s;
    }
    return {};
}

QString title(AppDestination destination)
{
    switch (destination) {
    case AppDestination::home:
        return u"Главная"_s;
    case AppDestination::modes:
        return u"Режимы"_s;
    case AppDestination::session:
        return u"Текущая сессия"_s;
    case AppDestination::inbox:
        return u"Временные вкладки"_s;
    case AppDestination::history:
        return u"История"_s;
    case AppDestination::automations:
        return u"Автоматизации"_s;
    case AppDestination::focus:
        return u"Фокус"_s;
    case AppDestination::memory:
        return u"Память"_s;
    case AppDestination::connections:
        return u"Подключения"_s;
    }
    return {};
}

// These are names spelled as in Apple's SF Symbols, not pictures, so a caller still has to resolve
// them to something it can draw.
QString symbol(AppDestination destination)
{
    switch (destination) {
    case AppDestination::home:
        return u"square.grid.2x2"_s;
    case AppDestination::modes:
        return u"square.stack.3d.up"_s;
    case AppDestination::session:
        return u"rectangle.on.rectangle"_s;
    case AppDestination::inbox:
        return u"tray"_s;
    case AppDestination::history:
        return u"clock.arrow.circlepath"_s;
    case AppDestination::automations:
        return u"bolt"_s;
    case AppDestination::focus:
        return u"scope"_s;
    case AppDestination::memory:
        return u"memorychip"_s;
    case AppDestination::connections:
        return u"link"_s;
    }
    return {};
}

QString symbol(HistoryEventKind kind)
{
    switch (kind) {
    case HistoryEventKind::switchMode:
        return u"arrow.left.arrow.right"_s;
    case HistoryEventKind::snapshot:
        return u"camera"_s;
    case HistoryEventKind::closedTabs:
        return u"xmark"_s;
    case HistoryEventKind::restored:
        return u"arrow.uturn.backward"_s;
    case HistoryEventKind::modeChanged:
        return u"slider.horizontal.3"_s;
    case HistoryEventKind::connectorError:
        return u"exclamationmark.triangle"_s;
    }
    return {};
}

QString symbol(AutomationTrigger trigger)
{
    switch (trigger) {
    case AutomationTrigger::domain:
        return u"globe"_s;
    case AutomationTrigger::idle:
        return u"moon.zzz"_s;
    case AutomationTrigger::time:
        return u"clock"_s;
    case AutomationTrigger::meeting:
        return u"calendar"_s;
    case AutomationTrigger::externalLink:
        return u"arrow.up.right.square"_s;
    case AutomationTrigger::exitMode:
        return u"door.left.hand.open"_s;
    }
    return {};
}

QString bundleIdentifier(BrowserKind kind)
{
    return identity(kind).bundleIdentifier.toString();
}

QString displayName(BrowserKind kind)
{
    return identity(kind).displayName.toString();
}

bool isChromiumFamily(BrowserKind kind)
{
    return identity(kind).chromiumFamily;
}

QStringList executableNames(BrowserKind kind)
{
    return nonEmpty(identity(kind).executables);
}

bool existsOnLinux(BrowserKind kind)
{
    // Judged by the table, not by what is installed: the answer for chrome is true even on a
    // machine without it.
    return !identity(kind).executables.front().isEmpty();
}

QStringList desktopEntryIds(BrowserKind kind)
{
    return nonEmpty(identity(kind).desktopEntries);
}

QStringList windowClasses(BrowserKind kind)
{
    return nonEmpty(identity(kind).windowClasses);
}

std::optional<BrowserKind> detectBrowser(const std::optional<QString> &bundleIdentifier)
{
    if (!bundleIdentifier)
        return std::nullopt;
    // The comparison is case-sensitive: "com.google.chrome" does not match "com.google.Chrome" and
    // gives nothing.
    for (const auto &c : browserKindCases) {
        if (identity(c.value).bundleIdentifier == *bundleIdentifier)
            return c.value;
    }
    return std::nullopt;
}

std::optional<BrowserKind> detectBrowserByDesktopEntry(const QString &desktopEntryId)
{
    // Both sides are compared without this suffix: "firefox-esr.desktop" and "firefox-esr" both
    // come down to "firefox-esr" and give firefox through its second slot.
    static constexpr QStringView suffix = u".desktop";
    if (desktopEntryId.isEmpty())
        return std::nullopt;
    // Desktop-entry ids are file names, so they compare case-sensitively.
    const QStringView wanted = desktopEntryId.endsWith(suffix) ? QStringView(desktopEntryId).chopped(suffix.size())
                                                               : QStringView(desktopEntryId);
    for (const auto &c : browserKindCases) {
        for (const QStringView entry : identity(c.value).desktopEntries) {
            // The empty check has to come first, because chopping 8 characters off an empty view
            // is out of range.
            if (!entry.isEmpty() && entry.chopped(suffix.size()) == wanted)
                return c.value;
        }
    }
    return std::nullopt;
}

std::optional<BrowserKind> detectBrowserByWindowClass(const QString &windowClass)
{
    if (windowClass.isEmpty())
        return std::nullopt;
    // Browsers spell the instance and class parts of WM_CLASS with different capitals
    // ("google-chrome" / "Google-chrome"), and Firefox changed its own between releases.
    for (const auto &c : browserKindCases) {
        // Both slots are tried, so "Chromium-browser" gives chromium just as "Chromium" does. The
        // whole name must match: "firefox-nightly" gives nothing.
        for (const QStringView name : identity(c.value).windowClasses) {
            if (!name.isEmpty() && name.compare(windowClass, Qt::CaseInsensitive) == 0)
                return c.value;
        }
    }
    return std::nullopt;
}

} // namespace Quorvel
