/*
 * Tests the global keys against a fake desktop portal: creation starts the binding,
 * bindingFinished reports its end, and only then do the cases call grab. Presses travel from the
 * fake's activate through the portal to the pressed signal, filtered by the positions last
 * grabbed.
 */
#include "platform/PortalGlobalKeys.h"

#include "FakeDesktopPortal.h"
#include "FakeGlobalShortcuts.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <optional>

using namespace Quorvel;

namespace {

// The spy is attached after the object is made, so this relies on the signal coming later from the
// event loop. False means five seconds passed without it.
bool bindingFinished(PortalGlobalKeys &keys)
{
    QSignalSpy finished(&keys, &PortalGlobalKeys::bindingFinished);
    return finished.wait(5000);
}

QList<int> pressesAfter(QSignalSpy &spy)
{
    // The result is ignored because silence is a valid outcome: the list is then empty. Clearing
    // the spy afterwards keeps one call's presses out of the next.
    spy.wait(300);
    QList<int> positions;
    for (const QList<QVariant> &arguments : spy)
        positions.append(arguments.front().toInt());
    spy.clear();
    return positions;
}

TEST(PortalGlobalKeys, BindsTheNineKeysOnceAndPassesOnTheWantedPresses)
{
    FakeDesktopPortal portal;
    FakeGlobalShortcuts &shortcuts = portal.offerGlobalShortcuts();
    ASSERT_TRUE(portal.start());
    PortalGlobalKeys keys;
    ASSERT_TRUE(bindingFinished(keys));
    EXPECT_TRUE(keys.isBound());
    EXPECT_EQ(keys.grab({ 1, 2 }), QList<int>({ 1, 2 }));
    EXPECT_EQ(keys.grab({ 1, 2, 3 }), QList<int>({ 1, 2, 3 }));

    // Two grabs with different positions still leave one session and one binding.
    EXPECT_EQ(shortcuts.sessionsCreated(), 1);
    ASSERT_EQ(shortcuts.bindings().size(), 1);
    const QList<FakePortalShortcut> &bound = shortcuts.bindings().front();
    ASSERT_EQ(bound.size(), 9);
    for (int position = 1; position <= 9; ++position) {
        EXPECT_EQ(bound[position - 1].id, QString::number(position));
        EXPECT_EQ(bound[position - 1].properties.value("preferred_trigger").toString(),
            QStringLiteral("CTRL+ALT+") + QString::number(position));
    }

    QSignalSpy pressed(&keys, &GlobalKeys::pressed);
    shortcuts.activate("2");
    EXPECT_EQ(pressesAfter(pressed), QList<int>({ 2 }));
    // Bound but not wanted by the last grab.
    keys.grab({ 1 });
    shortcuts.activate("2");
    // An id outside "1" to "9" must be dropped, not read as a position.
    shortcuts.activate("x");
    EXPECT_TRUE(pressesAfter(pressed).isEmpty());
}

TEST(PortalGlobalKeys, NoKeysWhereThePortalLacksTheInterface)
{
    for (const bool portalRuns : { true, false }) {
        SCOPED_TRACE(portalRuns);
        std::optional<FakeDesktopPortal> portal;
        if (portalRuns) {
            portal.emplace(); // the settings only
            ASSERT_TRUE(portal->start());
        }
        PortalGlobalKeys keys;
        // The binding has to report its end even with no portal running, or callers would wait for
        // ever.
        ASSERT_TRUE(bindingFinished(keys));
        EXPECT_TRUE(keys.isUnavailable());
        EXPECT_FALSE(keys.isBound());
        EXPECT_TRUE(keys.grab({ 1, 2 }).isEmpty());
    }
}

} // namespace
