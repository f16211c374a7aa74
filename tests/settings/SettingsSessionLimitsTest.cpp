// The hot-key and toolbar sections as the desktop session allows them: where the session has no
// global keys or cannot show the toolbar, the settings say so where the feature is offered.

#include "GnomeShortcutsSettings.h"
#include "ScopedEnvironment.h"
#include "SessionKeys.h"
#include "SettingsFixture.h"

#include "core/edits/ModeEdits.h"
#include "platform/GnomeCustomShortcuts.h"
#include "ui/design/TokenLabel.h"

#include <QUuid>

using namespace Quorvel;
using namespace QuorvelTest;

// This file's fixtures and cases, kept apart from the files a unity build compiles with it.
namespace SettingsSessionLimitsTest {

namespace {

QStringList labelTexts(const QWidget *column, const QString &objectName = {})
{
    QStringList shown;
    for (const TokenLabel *label : column->findChildren<TokenLabel *>()) {
        if (label->isVisibleTo(column) && (objectName.isEmpty() || label->objectName() == objectName))
            shown.append(label->text());
    }
    return shown;
}

} // namespace

// The keys follow the portal's answer: while it is asked the modes keep their keys; once it says
// there are none, no key is shown, the reason is, and every mode's command for a shortcut added
// by hand; a mode added meanwhile gets its command too.
TEST(SettingsSessionLimits, HotKeysWithoutGlobalKeysShowTheReasonAndEachModesCommand)
{
    SessionKeys keys;
    SettingsFixture fixture;
    fixture.globalKeys = &keys;
    SettingsRootView &window = fixture.open();
    fixture.show(SettingsSection::hotkeys);
    const WorkMode &first = fixture.store->state().modes.front();
    EXPECT_TRUE(labelTexts(window.column()).contains(first.shortcut)) << "pending: the keys stay";
    EXPECT_FALSE(window.column()->findChild<QWidget *>(QStringLiteral("hotKeysUnavailable")));

    keys.answer(GlobalKeys::Availability::unavailable);
    QCoreApplication::processEvents();
    const QStringList shown = labelTexts(window.column());
    for (const QString &text : shown)
        EXPECT_FALSE(text.startsWith(QStringLiteral("Ctrl+Alt+"))) << text.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("Недоступны в этом сеансе")));
    QStringList commands;
    for (const WorkMode &mode : fixture.store->state().modes) {
        if (!mode.isArchived)
            commands.append(QStringLiteral("Quorvel --intent switch ") + mode.id.toString(QUuid::WithoutBraces));
    }
    ASSERT_FALSE(commands.isEmpty());
    EXPECT_EQ(labelTexts(window.column(), QStringLiteral("switchCommand")), commands);

    fixture.store->modeEdits().add();
    QCoreApplication::processEvents();
    EXPECT_EQ(labelTexts(window.column(), QStringLiteral("switchCommand")).size(), commands.size() + 1);

    keys.answer(GlobalKeys::Availability::available);
    QCoreApplication::processEvents();
    EXPECT_TRUE(labelTexts(window.column()).contains(first.shortcut));
    EXPECT_TRUE(labelTexts(window.column(), QStringLiteral("switchCommand")).isEmpty());
}

// Where the desktop's keyboard settings can be written, nothing is written until the button is
// pressed; then every mode with a key gets its entry next to the user's own, and the modes show
// their keys again. A mode added later shows its command and brings the button back; a deleted
// mode's entry goes, the renumbered modes' entries follow, and the user's entry is never touched.
TEST(SettingsSessionLimits, GnomeShortcutsAreWrittenAtTheButtonAndFollowTheModes)
{
    if (!GnomeShortcutsSettings::available())
        GTEST_SKIP() << "GNOME's media-keys schema is not installed (gnome-settings-daemon-common)";
    GnomeShortcutsSettings::clear();
    const QString users = GnomeShortcutsSettings::base + QStringLiteral("custom0/");
    GnomeShortcutsSettings::writeEntry(
        users, QStringLiteral("Терминал"), QStringLiteral("gnome-terminal"), QStringLiteral("<Control><Alt>1"));
    GnomeShortcutsSettings::setEntryPaths({ users });
    const auto gnome = GnomeCustomShortcuts::create();
    ASSERT_TRUE(gnome);

    SessionKeys keys;
    keys.answer(GlobalKeys::Availability::unavailable);
    SettingsFixture fixture;
    fixture.globalKeys = &keys;
    fixture.bootstrap();
    fixture.store->modeEdits().add();
    fixture.store->modeEdits().add();
    fixture.shortcutRegistration = std::make_unique<ModeShortcutRegistration>(fixture.store->libraryState(), *gnome);
    SettingsRootView &window = fixture.open();
    fixture.show(SettingsSection::hotkeys);
    const auto keyed = [&fixture] {
        QList<WorkMode> modes;
        for (const WorkMode &mode : fixture.store->state().modes) {
            if (!mode.isArchived && mode.shortcut.startsWith(QStringLiteral("Ctrl+Alt+")))
                modes.append(mode);
        }
        return modes;
    };
    const QList<WorkMode> before = keyed();
    ASSERT_EQ(before.size(), 3);
    const auto ourPath = [](const WorkMode &mode) -> QString {
        return GnomeShortcutsSettings::base + QStringLiteral("quorvel-") + mode.id.toString(QUuid::WithoutBraces)
            + QLatin1Char('/');
    };
    QAbstractButton *button = window.column()->findChild<QAbstractButton *>(QStringLiteral("registerDesktopShortcuts"));
    ASSERT_TRUE(button);
    const auto offered = [&] { return button->isVisibleTo(window.column()); };
    EXPECT_EQ(GnomeShortcutsSettings::entryPaths(), QStringList({ users })) << "opening writes nothing";
    EXPECT_FALSE(labelTexts(window.column()).contains(before.front().shortcut));
    EXPECT_TRUE(offered());

    button->click();
    // The rebuilt rows are shown once the events are taken up.
    QCoreApplication::processEvents();
    QStringList paths { users };
    for (const WorkMode &mode : before)
        paths.append(ourPath(mode));
    EXPECT_EQ(GnomeShortcutsSettings::entryPaths(), paths);
    EXPECT_EQ(GnomeShortcutsSettings::value(ourPath(before.at(1)), "binding"), QStringLiteral("<Control><Alt>2"));
    EXPECT_EQ(GnomeShortcutsSettings::value(ourPath(before.front()), "command"),
        QStringLiteral("Quorvel --intent switch ") + before.front().id.toString(QUuid::WithoutBraces));
    EXPECT_FALSE(offered()) << "every mode with a key has its entry";
    EXPECT_TRUE(labelTexts(window.column()).contains(before.front().shortcut));
    EXPECT_TRUE(labelTexts(window.column(), QStringLiteral("switchCommand")).isEmpty());

    fixture.store->modeEdits().add();
    QCoreApplication::processEvents();
    EXPECT_EQ(GnomeShortcutsSettings::entryPaths(), paths) << "a new mode waits for the button";
    EXPECT_EQ(labelTexts(window.column(), QStringLiteral("switchCommand")).size(), 1);
    EXPECT_TRUE(offered());

    fixture.store->modeEdits().remove(WorkMode(before.at(1)));
    QCoreApplication::processEvents();
    paths.removeAll(ourPath(before.at(1)));
    EXPECT_EQ(GnomeShortcutsSettings::entryPaths(), paths);
    EXPECT_TRUE(GnomeShortcutsSettings::value(ourPath(before.at(1)), "command").isEmpty());
    EXPECT_EQ(GnomeShortcutsSettings::value(ourPath(before.at(2)), "binding"), QStringLiteral("<Control><Alt>2"))
        << "the mode after it moved up a key";
    EXPECT_EQ(GnomeShortcutsSettings::value(users, "binding"), QStringLiteral("<Control><Alt>1"));
    EXPECT_EQ(GnomeShortcutsSettings::value(users, "command"), QStringLiteral("gnome-terminal"));
}

// In a Wayland session the toolbar cannot appear: its switch is off and disabled with the reason,
// the other controls are disabled, and the stored choice is kept for an X11 session.
TEST(SettingsSessionLimits, TheToolbarIsOffAndDisabledWithItsReasonInAWaylandSession)
{
    {
        SettingsFixture fixture;
        fixture.open();
        fixture.show(SettingsSection::toolbar);
        EXPECT_TRUE(fixture.toggle(QStringLiteral("Показывать плавающую панель"))->isEnabled())
            << "an X11 session shows the toolbar";
    }
    const ScopedEnvironment wayland("XDG_SESSION_TYPE", "wayland");
    SettingsFixture fixture;
    fixture.harness.preferences.setValue(PreferenceKeys::toolbarEnabled, true);
    fixture.open();
    fixture.show(SettingsSection::toolbar);
    SettingToggle *shown = fixture.toggle(QStringLiteral("Показывать плавающую панель"));
    ASSERT_TRUE(shown);
    EXPECT_FALSE(shown->isEnabled());
    EXPECT_FALSE(shown->toggle()->isChecked());
    EXPECT_TRUE(shown->label()->detail().startsWith(QStringLiteral("Недоступна в сеансе Wayland")));
    for (QSlider *slider : fixture.window->column()->findChildren<QSlider *>())
        EXPECT_FALSE(slider->isEnabledTo(fixture.window)) << slider->accessibleName().toStdString();
    for (SettingToggle *each : fixture.window->column()->findChildren<SettingToggle *>())
        EXPECT_FALSE(each->isEnabled()) << each->label()->title().toStdString();
    EXPECT_TRUE(fixture.harness.preferences.value(PreferenceKeys::toolbarEnabled));
}

} // namespace SettingsSessionLimitsTest
