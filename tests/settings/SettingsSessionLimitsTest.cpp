// The hot-key and toolbar sections as the desktop session allows them: where the session has no
// global keys or cannot show the toolbar, the settings say so where the feature is offered.

#include "ScopedEnvironment.h"
#include "SessionKeys.h"
#include "SettingsFixture.h"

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

    fixture.store->addMode();
    QCoreApplication::processEvents();
    EXPECT_EQ(labelTexts(window.column(), QStringLiteral("switchCommand")).size(), commands.size() + 1);

    keys.answer(GlobalKeys::Availability::available);
    QCoreApplication::processEvents();
    EXPECT_TRUE(labelTexts(window.column()).contains(first.shortcut));
    EXPECT_TRUE(labelTexts(window.column(), QStringLiteral("switchCommand")).isEmpty());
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
