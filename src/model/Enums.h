#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <optional>
#include <span>

namespace Quorvel {

// Every enumeration with a stored text writes its case name, exactly as spelled here.

enum class TabRole { core, session, temporary, reference, global };
enum class SwitchingStrategy { archive, sleep, mixed };
enum class BrowserKind { chrome, brave, edge, chromium, safari, firefox };
enum class AppDestination { home, modes, session, inbox, history, automations, focus, memory, connections };
enum class HistoryEventKind { switchMode, snapshot, closedTabs, restored, modeChanged, connectorError };
enum class AutomationTrigger { domain, idle, time, meeting, externalLink, exitMode };
// Chooses one of FocusPolicy's three domain lists; never stored.
enum class FocusRuleKind { allowed, blocked, confirm };

template<typename E> struct EnumCase {
    E value;
    QStringView text;
};

// The case table of each text enumeration, in declaration order.
template<typename E> std::span<const EnumCase<E>> enumCases();

template<> std::span<const EnumCase<TabRole>> enumCases<TabRole>();
template<> std::span<const EnumCase<SwitchingStrategy>> enumCases<SwitchingStrategy>();
template<> std::span<const EnumCase<BrowserKind>> enumCases<BrowserKind>();
template<> std::span<const EnumCase<AppDestination>> enumCases<AppDestination>();
template<> std::span<const EnumCase<HistoryEventKind>> enumCases<HistoryEventKind>();
template<> std::span<const EnumCase<AutomationTrigger>> enumCases<AutomationTrigger>();

// The stored text of a case: its case name.
template<typename E> QString enumText(E value)
{
    for (const auto &c : enumCases<E>()) {
        if (c.value == value)
            return c.text.toString();
    }
    return {};
}

// Exact, case-sensitive match against the case names; anything else gives nothing.
template<typename E> std::optional<E> enumFromText(QStringView text)
{
    for (const auto &c : enumCases<E>()) {
        if (c.text == text)
            return c.value;
    }
    return std::nullopt;
}

// All cases in declaration order (menus, pickers, browser discovery walk them in this order).
template<typename E> QList<E> allCases()
{
    QList<E> result;
    for (const auto &c : enumCases<E>())
        result.append(c.value);
    return result;
}

QString title(TabRole role);
QString symbol(TabRole role);
QString title(SwitchingStrategy strategy);
QString title(AppDestination destination);
QString symbol(AppDestination destination);
QString symbol(HistoryEventKind kind);
QString symbol(AutomationTrigger trigger);

// Browser identity on both platforms: the macOS bundle identifier is kept because stored data and
// the toolbar's detection speak it; Linux adds desktop-entry ids and X11 window classes.
QString bundleIdentifier(BrowserKind kind);
QString displayName(BrowserKind kind);
bool isChromiumFamily(BrowserKind kind);
// Executables looked up on PATH, in order of preference. Safari has none.
QStringList executableNames(BrowserKind kind);
// Whether the browser exists on Linux at all. Safari does not: it stays in the model and in stored
// libraries, but no list offers it here.
bool existsOnLinux(BrowserKind kind);
QStringList desktopEntryIds(BrowserKind kind);
// WM_CLASS class names (compared case-insensitively by detectBrowserByWindowClass).
QStringList windowClasses(BrowserKind kind);

// First case, in declaration order, whose bundle identifier equals the text exactly.
std::optional<BrowserKind> detectBrowser(const std::optional<QString> &bundleIdentifier);
// The same for Linux: a desktop-entry id ("google-chrome.desktop" or without the suffix).
std::optional<BrowserKind> detectBrowserByDesktopEntry(const QString &desktopEntryId);
// The same for Linux: the instance or class part of WM_CLASS.
std::optional<BrowserKind> detectBrowserByWindowClass(const QString &windowClass);

} // namespace Quorvel
