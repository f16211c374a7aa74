/*
 * Pins the texts tied to the model's enums: stored names, Russian titles, symbol names and browser
 * identities, together with the lookups that turn a text back into a value. Expected values stand
 * in tables written out by hand, so a changed text has to be changed here too. Stored names are
 * checked in both directions by expectCaseNames, and the browser names the model lists are fed
 * back into the detectors. The remaining tests concentrate on near misses, which must give no
 * value rather than a guess.
 */
#include "model/Enums.h"

#include <gtest/gtest.h>

#include <QSet>

using namespace Quorvel;
using namespace Qt::StringLiterals;

namespace {

// Compares the whole list first, so a case added, removed or moved fails even when each text is
// right by itself. Then each expected text is parsed and written out again, which shows that
// reading and writing agree.
template<typename E> void expectCaseNames(const QStringList &expected)
{
    QStringList texts;
    for (const E value : allCases<E>())
        texts.append(enumText(value));
    EXPECT_EQ(texts, expected);
    for (const QString &text : expected) {
        const auto parsed = enumFromText<E>(text);
        // Has to stop here on failure, since dereferencing an empty optional is undefined. It
        // leaves only this helper: the calling test goes on to its next enum.
        ASSERT_TRUE(parsed.has_value()) << text.toStdString();
        EXPECT_EQ(enumText(*parsed), text);
    }
}

} // namespace

// With exact matching, a text saved under a case's old name stops parsing once the case is
// renamed, so a failure here can mean that stored data is affected.
TEST(Enums, StoredTextsAreCaseNamesInDeclarationOrder)
{
    expectCaseNames<TabRole>({ u"core"_s, u"session"_s, u"temporary"_s, u"reference"_s, u"global"_s });
    expectCaseNames<SwitchingStrategy>({ u"archive"_s, u"sleep"_s, u"mixed"_s });
    expectCaseNames<BrowserKind>({ u"chrome"_s, u"brave"_s, u"edge"_s, u"chromium"_s, u"safari"_s, u"firefox"_s });
    expectCaseNames<AppDestination>({ u"home"_s, u"modes"_s, u"session"_s, u"inbox"_s, u"history"_s, u"automations"_s,
        u"focus"_s, u"memory"_s, u"connections"_s });
    expectCaseNames<HistoryEventKind>(
        { u"switchMode"_s, u"snapshot"_s, u"closedTabs"_s, u"restored"_s, u"modeChanged"_s, u"connectorError"_s });
    expectCaseNames<AutomationTrigger>(
        { u"domain"_s, u"idle"_s, u"time"_s, u"meeting"_s, u"externalLink"_s, u"exitMode"_s });
}

TEST(Enums, TextInitialiserRejectsAnythingButTheExactCaseName)
{
    // Most are near misses of TabRole's "core", by capitals or a space at either end; "switchmode"
    // is one of HistoryEventKind's "switchMode". Both enums must refuse the whole list, so neither
    // trims nor ignores case.
    const QStringList rejected = { u"Core"_s, u"CORE"_s, u" core"_s, u"core "_s, u""_s, u"switchmode"_s };
    for (const QString &text : rejected) {
        EXPECT_FALSE(enumFromText<TabRole>(text).has_value()) << text.toStdString();
        EXPECT_FALSE(enumFromText<HistoryEventKind>(text).has_value()) << text.toStdString();
    }
    EXPECT_FALSE(enumFromText<BrowserKind>(u"Chrome").has_value());
    EXPECT_FALSE(enumFromText<AppDestination>(u"Home").has_value());
    // The stored form is "externalLink"; a snake-case spelling is not an alias for it.
    EXPECT_FALSE(enumFromText<AutomationTrigger>(u"external_link").has_value());
}

TEST(Enums, RussianTitlesAndSymbols)
{
    struct RoleRow {
        TabRole role;
        QString title;
        QString symbol;
    };
    // Rows name their case, so their order is free. A role added to the enum is checked here only
    // once it has a row, though the stored-text test notices it at once.
    const RoleRow roles[] = {
        { TabRole::core, u"Основная"_s, u"diamond.fill"_s },
        { TabRole::session, u"Сессия"_s, u"circle.fill"_s },
        { TabRole::temporary, u"Временная"_s, u"clock.fill"_s },
        { TabRole::reference, u"Справочная"_s, u"bookmark.fill"_s },
        { TabRole::global, u"Глобальная"_s, u"globe"_s },
    };
    for (const auto &row : roles) {
        EXPECT_EQ(title(row.role), row.title);
        EXPECT_EQ(symbol(row.role), row.symbol);
    }

    EXPECT_EQ(title(SwitchingStrategy::archive), u"Архивация"_s);
    EXPECT_EQ(title(SwitchingStrategy::sleep), u"Сон"_s);
    EXPECT_EQ(title(SwitchingStrategy::mixed), u"Смешанный"_s);

    struct DestinationRow {
        AppDestination destination;
        QString title;
        QString symbol;
    };
    const DestinationRow destinations[] = {
        { AppDestination::home, u"Главная"_s, u"square.grid.2x2"_s },
        { AppDestination::modes, u"Режимы"_s, u"square.stack.3d.up"_s },
        { AppDestination::session, u"Текущая сессия"_s, u"rectangle.on.rectangle"_s },
        { AppDestination::inbox, u"Временные вкладки"_s, u"tray"_s },
        { AppDestination::history, u"История"_s, u"clock.arrow.circlepath"_s },
        { AppDestination::automations, u"Автоматизации"_s, u"bolt"_s },
        { AppDestination::focus, u"Фокус"_s, u"scope"_s },
        { AppDestination::memory, u"Память"_s, u"memorychip"_s },
        { AppDestination::connections, u"Подключения"_s, u"link"_s },
    };
    for (const auto &row : destinations) {
        EXPECT_EQ(title(row.destination), row.title);
        EXPECT_EQ(symbol(row.destination), row.symbol);
    }

    // Matched by position with the declaration order of HistoryEventKind: "camera" belongs to
    // snapshot, the second case. Reordering the enum therefore means reordering this list.
    const QStringList eventSymbols = { u"arrow.left.arrow.right"_s, u"camera"_s, u"xmark"_s, u"arrow.uturn.backward"_s,
        u"slider.horizontal.3"_s, u"exclamationmark.triangle"_s };
    QStringList actualEventSymbols;
    for (const auto kind : allCases<HistoryEventKind>())
        actualEventSymbols.append(symbol(kind));
    EXPECT_EQ(actualEventSymbols, eventSymbols);

    // Also by position. Symbols need not be unique across enums: "globe" stands for the domain
    // trigger here and for the global tab role above.
    const QStringList triggerSymbols = { u"globe"_s, u"moon.zzz"_s, u"clock"_s, u"calendar"_s,
        u"arrow.up.right.square"_s, u"door.left.hand.open"_s };
    QStringList actualTriggerSymbols;
    for (const auto trigger : allCases<AutomationTrigger>())
        actualTriggerSymbols.append(symbol(trigger));
    EXPECT_EQ(actualTriggerSymbols, triggerSymbols);
}

TEST(Enums, BrowserIdentities)
{
    struct Row {
        BrowserKind kind;
        QString bundle;
        QString name;
        bool chromium;
        // Order counts, because list equality compares position by position:
        // "google-chrome-stable" must come before "google-chrome". Safari's list is empty.
        QStringList executables;
    };
    const Row rows[] = {
        { BrowserKind::chrome, u"com.google.Chrome"_s, u"Google Chrome"_s, true,
            { u"google-chrome-stable"_s, u"google-chrome"_s } },
        { BrowserKind::brave, u"com.brave.Browser"_s, u"Brave"_s, true, { u"brave-browser"_s, u"brave"_s } },
        { BrowserKind::edge, u"com.microsoft.edgemac"_s, u"Microsoft Edge"_s, true,
            { u"microsoft-edge-stable"_s, u"microsoft-edge"_s } },
        { BrowserKind::chromium, u"org.chromium.Chromium"_s, u"Chromium"_s, true,
            { u"chromium"_s, u"chromium-browser"_s } },
        { BrowserKind::safari, u"com.apple.Safari"_s, u"Safari"_s, false, {} },
        { BrowserKind::firefox, u"org.mozilla.firefox"_s, u"Firefox"_s, false, { u"firefox"_s, u"firefox-esr"_s } },
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(enumText(row.kind).toStdString());
        EXPECT_EQ(bundleIdentifier(row.kind), row.bundle);
        EXPECT_EQ(displayName(row.kind), row.name);
        EXPECT_EQ(isChromiumFamily(row.kind), row.chromium);
        EXPECT_EQ(executableNames(row.kind), row.executables);
        // Every browser but Safari can be recognised on Linux, and by its own names only.
        EXPECT_EQ(desktopEntryIds(row.kind).isEmpty(), row.kind == BrowserKind::safari);
        EXPECT_EQ(windowClasses(row.kind).isEmpty(), row.kind == BrowserKind::safari);
        EXPECT_EQ(existsOnLinux(row.kind), row.kind != BrowserKind::safari);
        // A lookup gives one browser per text, so an id listed for two browsers would fail for one
        // of them. For Safari the loop has nothing to run on.
        for (const QString &entry : desktopEntryIds(row.kind))
            EXPECT_EQ(detectBrowserByDesktopEntry(entry), row.kind) << entry.toStdString();
        for (const QString &windowClass : windowClasses(row.kind))
            EXPECT_EQ(detectBrowserByWindowClass(windowClass), row.kind) << windowClass.toStdString();
    }
}

TEST(Enums, DetectByBundleIdentifierIsExact)
{
    // Differing capitals, a leading space and a longer id such as "com.google.Chrome.canary" all
    // find nothing, which rules out trimming and prefix matching. An absent identifier is accepted
    // as input and gives the same answer as an empty one.
    const std::pair<std::optional<QString>, std::optional<BrowserKind>> cases[] = {
        { u"com.google.Chrome"_s, BrowserKind::chrome },
        { u"com.google.chrome"_s, std::nullopt },
        { u"com.apple.Safari"_s, BrowserKind::safari },
        { u"org.mozilla.firefox"_s, BrowserKind::firefox },
        { u"com.microsoft.edgemac"_s, BrowserKind::edge },
        { u" com.google.Chrome"_s, std::nullopt },
        { u"com.google.Chrome.canary"_s, std::nullopt },
        { u""_s, std::nullopt },
        { std::nullopt, std::nullopt },
    };
    for (const auto &[given, expected] : cases)
        EXPECT_EQ(detectBrowser(given), expected) << given.value_or(u"<nothing>"_s).toStdString();
}

TEST(Enums, DetectOnLinux)
{
    // The ".desktop" suffix is optional, but capitals count: "Google-Chrome.desktop" finds
    // nothing. A bare ".desktop" has no id before its suffix and must not match either.
    const std::pair<QString, std::optional<BrowserKind>> entries[] = {
        { u"google-chrome.desktop"_s, BrowserKind::chrome },
        { u"google-chrome"_s, BrowserKind::chrome },
        { u"brave-browser"_s, BrowserKind::brave },
        { u"microsoft-edge.desktop"_s, BrowserKind::edge },
        { u"chromium-browser.desktop"_s, BrowserKind::chromium },
        { u"firefox-esr"_s, BrowserKind::firefox },
        { u"Google-Chrome.desktop"_s, std::nullopt },
        { u".desktop"_s, std::nullopt },
        { u""_s, std::nullopt },
        { u"org.gnome.Nautilus.desktop"_s, std::nullopt },
    };
    for (const auto &[given, expected] : entries)
        EXPECT_EQ(detectBrowserByDesktopEntry(given), expected) << given.toStdString();

    // Unlike desktop entries, window classes are found here with or without a leading capital, as
    // with "Firefox" and "firefox". "Safari" finds nothing although it is a BrowserKind, in line
    // with its empty windowClasses list.
    const std::pair<QString, std::optional<BrowserKind>> classes[] = {
        { u"google-chrome"_s, BrowserKind::chrome },
        { u"Google-chrome"_s, BrowserKind::chrome },
        { u"brave-browser"_s, BrowserKind::brave },
        { u"Microsoft-edge"_s, BrowserKind::edge },
        { u"chromium"_s, BrowserKind::chromium },
        { u"Firefox"_s, BrowserKind::firefox },
        { u"firefox"_s, BrowserKind::firefox },
        { u"firefox-esr"_s, BrowserKind::firefox },
        { u"Safari"_s, std::nullopt },
        { u"XTerm"_s, std::nullopt },
        { u""_s, std::nullopt },
    };
    for (const auto &[given, expected] : classes)
        EXPECT_EQ(detectBrowserByWindowClass(given), expected) << given.toStdString();
}
