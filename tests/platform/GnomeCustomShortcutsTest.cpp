// Quorvel's entries in GNOME's custom keyboard shortcuts, on GSettings' memory backend: written
// whole, rewritten and removed, and the user's own entries left exactly as they were.

#include "GnomeShortcutsSettings.h"

#include "platform/GnomeCustomShortcuts.h"

#include <gtest/gtest.h>

using namespace Quorvel;
using namespace QuorvelTest;

namespace {

// Gives null when the schema is missing, which the calling test turns into a skip. Availability is
// asked first because GSettings aborts the process over a schema that is not installed. The
// settings are cleared before the object is created, so entries left by an earlier test do not
// reach this one.
std::unique_ptr<GnomeCustomShortcuts> freshShortcuts()
{
    if (!GnomeShortcutsSettings::available())
        return nullptr;
    GnomeShortcutsSettings::clear();
    return GnomeCustomShortcuts::create();
}

// The path at which the tests expect a mode's entry. The prefix sets it apart from the user's
// names such as custom0, and the closing slash is required of a GSettings path.
QString ourPath(const QUuid &mode)
{
    return GnomeShortcutsSettings::base + QStringLiteral("quorvel-") + mode.toString(QUuid::WithoutBraces)
        + QLatin1Char('/');
}

} // namespace

TEST(GnomeCustomShortcuts, KeysAndBindingsTranslateBothWays)
{
    // Each row is checked in both directions, so it must be an exact pair. That is why the
    // <Primary> spelling stands apart below: it reads as Ctrl, but Ctrl is written as <Control>.
    const struct {
        const char *keys;
        const char *binding;
    } cases[] = {
        { "Ctrl+Alt+1", "<Control><Alt>1" },
        { "Ctrl+Alt+9", "<Control><Alt>9" },
        { "Shift+Super+K", "<Shift><Super>K" },
        { "F5", "F5" },
    };
    for (const auto &each : cases) {
        EXPECT_EQ(GnomeCustomShortcuts::bindingFromKeys(QString::fromLatin1(each.keys)), QLatin1String(each.binding));
        EXPECT_EQ(GnomeCustomShortcuts::keysFromBinding(QString::fromLatin1(each.binding)), QLatin1String(each.keys));
    }
    // GNOME's own settings write the control key as <Primary>.
    EXPECT_EQ(GnomeCustomShortcuts::keysFromBinding(QStringLiteral("<Primary><Alt>3")), QStringLiteral("Ctrl+Alt+3"));
}

// Two modes registered next to the user's own entry, then one dropped and the other renumbered,
// then none: the user's entry keeps its place and values throughout, a dropped entry is cleared.
TEST(GnomeCustomShortcuts, ReplacingTouchesOnlyQuorvelsEntries)
{
    const auto shortcuts = freshShortcuts();
    if (!shortcuts)
        GTEST_SKIP() << "GNOME's media-keys schema is not installed (gnome-settings-daemon-common)";
    const QString users = GnomeShortcutsSettings::base + QStringLiteral("custom0/");
    GnomeShortcutsSettings::writeEntry(
        users, QStringLiteral("Терминал"), QStringLiteral("gnome-terminal"), QStringLiteral("<Super>t"));
    // An entry's values and its place in the list of paths are set separately; both are needed for
    // a complete entry of the user's.
    GnomeShortcutsSettings::setEntryPaths({ users });
    EXPECT_TRUE(shortcuts->registered().isEmpty()) << "the user's entry is not ours";

    const QUuid work = QUuid::createUuid();
    const QUuid home = QUuid::createUuid();
    const DesktopShortcuts::Shortcut workKey { work, QStringLiteral("Quorvel: Работа"),
        QStringLiteral("Quorvel --intent switch ") + work.toString(QUuid::WithoutBraces), QStringLiteral("Ctrl+Alt+1") };
    DesktopShortcuts::Shortcut homeKey { home, QStringLiteral("Quorvel: Дом"),
        QStringLiteral("Quorvel --intent switch ") + home.toString(QUuid::WithoutBraces), QStringLiteral("Ctrl+Alt+2") };
    shortcuts->replace({ workKey, homeKey });
    // The user's entry stays first and Quorvel's follow in the order they were passed.
    EXPECT_EQ(GnomeShortcutsSettings::entryPaths(), QStringList({ users, ourPath(work), ourPath(home) }));
    EXPECT_EQ(GnomeShortcutsSettings::value(ourPath(work), "binding"), QStringLiteral("<Control><Alt>1"));
    EXPECT_EQ(GnomeShortcutsSettings::value(ourPath(work), "command"), workKey.command);
    EXPECT_EQ(GnomeShortcutsSettings::value(ourPath(home), "name"), QStringLiteral("Quorvel: Дом"));
    // Reading back must give the shortcuts that went in, in the same order, with <Control><Alt>1
    // turned back into Ctrl+Alt+1.
    EXPECT_EQ(shortcuts->registered(), QList({ workKey, homeKey }));

    homeKey.keys = QStringLiteral("Ctrl+Alt+1");
    // The argument is the whole wanted set, not a change to it: leaving the work mode out drops
    // its entry. In the same call the home mode takes over the keys that entry had.
    shortcuts->replace({ homeKey });
    EXPECT_EQ(GnomeShortcutsSettings::entryPaths(), QStringList({ users, ourPath(home) }));
    EXPECT_EQ(GnomeShortcutsSettings::value(ourPath(home), "binding"), QStringLiteral("<Control><Alt>1"));
    // Taking a path off the list would still leave its values in the settings, so each of the
    // three is checked to be empty.
    for (const char *key : { "name", "command", "binding" })
        EXPECT_TRUE(GnomeShortcutsSettings::value(ourPath(work), key).isEmpty()) << key;
    EXPECT_EQ(shortcuts->registered(), QList({ homeKey }));

    // An empty set removes the last of Quorvel's entries, and the list goes back to what the user
    // had.
    shortcuts->replace({});
    EXPECT_EQ(GnomeShortcutsSettings::entryPaths(), QStringList({ users }));
    EXPECT_EQ(GnomeShortcutsSettings::value(users, "name"), QStringLiteral("Терминал"));
    EXPECT_EQ(GnomeShortcutsSettings::value(users, "command"), QStringLiteral("gnome-terminal"));
    EXPECT_EQ(GnomeShortcutsSettings::value(users, "binding"), QStringLiteral("<Super>t"));
}
