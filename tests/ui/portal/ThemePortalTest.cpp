/*
 * Runs the theme and the system appearance against a fake desktop portal and checks the palette
 * and the reduced-motion answer they arrive at. Each case sets the portal's values before starting
 * it, then builds the appearance reader and lets the event loop run until the answer is in. Theme
 * tests put a Theme on top, fed by that reader and by a preferences file in a temporary folder.
 * The motion test asks the reader directly.
 */
#include "FakeDesktopPortal.h"

#include "platform/PortalSystemAppearance.h"
#include "platform/Preferences.h"
#include "ui/design/Theme.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using namespace Quorvel;

namespace {

const QString appearance = QStringLiteral("org.freedesktop.appearance");
const QString gnome = QStringLiteral("org.gnome.desktop.interface");

// The portal's first answer arrives asynchronously; a theme built before it reads light.
void waitForAnswer(PortalSystemAppearance &system)
{
    // The result of the wait is ignored on purpose: where no portal runs, no signal need come, and
    // the case simply goes on after 300 ms.
    QSignalSpy spy(&system, &SystemAppearance::changed);
    spy.wait(300);
}

TEST(ThemePortal, AppearanceAndTheDesktopSchemeChooseThePalette)
{
    // A stored Light or Dark beats the desktop: Dark with scheme 2 is still dark, Light with
    // scheme 1 still light. With no stored name, or with System, only scheme 1 gives dark.
    const struct {
        std::optional<QString> appearanceMode;
        std::optional<uint> colorScheme; // nothing: no portal answers
        bool dark;
    } cases[] = {
        { std::nullopt, 1u, true },
        { std::nullopt, 0u, false },
        { std::nullopt, 2u, false },
        { std::nullopt, std::nullopt, false },
        { QStringLiteral("System"), 1u, true },
        { QStringLiteral("Light"), 1u, false },
        { QStringLiteral("Dark"), 2u, true },
        { QStringLiteral("Dark"), std::nullopt, true },
        // Only the exact names force a scheme.
        { QStringLiteral("dark"), 0u, false },
        { QStringLiteral("dark"), 1u, true },
        { QStringLiteral("LIGHT"), 1u, true },
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(each.appearanceMode.value_or(QStringLiteral("<absent>")).toStdString() + " / "
            + (each.colorScheme ? std::to_string(*each.colorScheme) : std::string("no portal")));
        // A new folder for each case keeps one case's stored mode from reaching the next.
        QTemporaryDir folder;
        Preferences preferences(folder.filePath(QStringLiteral("Quorvel.conf")));
        if (each.appearanceMode)
            preferences.setValue(PreferenceKeys::appearanceMode, *each.appearanceMode);
        // Declared before the reader, so the fake outlives it; left empty, no portal is started
        // for the case.
        std::optional<FakeDesktopPortal> portal;
        if (each.colorScheme) {
            portal.emplace();
            portal->set(appearance, QStringLiteral("color-scheme"), *each.colorScheme);
            ASSERT_TRUE(portal->start());
        }
        PortalSystemAppearance system;
        waitForAnswer(system);
        Theme theme(preferences, system);
        EXPECT_EQ(theme.isDark(), each.dark);
        // Addresses are compared, so the theme must hand out the shared palette itself, not an
        // equal copy.
        EXPECT_EQ(&theme.palette(), each.dark ? &QuorvelPalette::dark() : &QuorvelPalette::light());
    }
}

TEST(ThemePortal, FollowsTheDesktopWhenItSwitches)
{
    QTemporaryDir folder;
    Preferences preferences(folder.filePath(QStringLiteral("Quorvel.conf")));
    FakeDesktopPortal portal;
    portal.set(appearance, QStringLiteral("color-scheme"), 0u);
    ASSERT_TRUE(portal.start());
    PortalSystemAppearance system;
    Theme theme(preferences, system);
    // Lets the first answer arrive before the spy is attached, so that it cannot be mistaken for
    // the switch.
    QTest::qWait(200);
    ASSERT_FALSE(theme.isDark());

    QSignalSpy changed(&theme, &Theme::changed);
    portal.change(appearance, QStringLiteral("color-scheme"), 1u);
    ASSERT_TRUE(changed.wait(2000));
    EXPECT_TRUE(theme.isDark());

    // A forced appearance stays put whatever the desktop does.
    preferences.setValue(PreferenceKeys::appearanceMode, QStringLiteral("Light"));
    // No event loop runs in between, so the stored mode must already count when setValue returns.
    EXPECT_FALSE(theme.isDark());
    portal.change(appearance, QStringLiteral("color-scheme"), 1u);
    QTest::qWait(100);
    EXPECT_FALSE(theme.isDark());
}

TEST(ThemePortal, ReduceMotionFromTheAppearanceKeyElseGnomeAnimations)
{
    // The portal's own key wins where present: 0 means no reduction even with animations off.
    // Without it, animations off means reduce, and with neither key motion stays.
    const struct {
        std::optional<uint> reducedMotion;
        std::optional<bool> animations;
        bool reduces;
    } cases[] = {
        { 1u, std::nullopt, true },
        { 0u, false, false },
        { std::nullopt, false, true },
        { std::nullopt, true, false },
        { std::nullopt, std::nullopt, false },
    };
    for (const auto &each : cases) {
        // Absent values print as 99 and 1, so a trace of "99 1" fits both of the last two rows.
        SCOPED_TRACE(testing::Message() << each.reducedMotion.value_or(99) << " " << each.animations.value_or(true));
        FakeDesktopPortal portal;
        // Set in each case, so even the last row has a portal with something to answer, just
        // neither motion key.
        portal.set(appearance, QStringLiteral("color-scheme"), 0u);
        if (each.reducedMotion)
            portal.set(appearance, QStringLiteral("reduced-motion"), *each.reducedMotion);
        if (each.animations)
            portal.set(gnome, QStringLiteral("enable-animations"), *each.animations);
        ASSERT_TRUE(portal.start());
        PortalSystemAppearance system;
        QTest::qWait(200);
        EXPECT_EQ(system.reducesMotion(), each.reduces);
    }
}

} // namespace
