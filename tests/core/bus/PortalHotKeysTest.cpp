/*
 * Follows a shortcut activation from a fake desktop portal through PortalGlobalKeys and
 * GlobalHotKeyController to the id handed to the switch callback, with the key binding awaited
 * before the controller is built.
 */
#include "FakeDesktopPortal.h"
#include "FakeGlobalShortcuts.h"

#include "core/services/GlobalHotKeyController.h"
#include "platform/PortalGlobalKeys.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

using namespace Quorvel;

namespace {

WorkMode mode(const QString &name, bool archived = false)
{
    WorkMode made;
    made.id = QUuid::createUuid();
    made.name = name;
    made.isArchived = archived;
    return made;
}

TEST(PortalHotKeys, ThePortalsSecondKeySwitchesToTheSecondModeInUse)
{
    FakeDesktopPortal portal;
    FakeGlobalShortcuts &shortcuts = portal.offerGlobalShortcuts();
    ASSERT_TRUE(portal.start());
    PortalGlobalKeys keys;
    QSignalSpy finished(&keys, &PortalGlobalKeys::bindingFinished);
    ASSERT_TRUE(finished.wait(5000));
    GlobalHotKeyController controller(keys);

    // A is archived and takes no key, so B is first and C second: "2" must give C's id, where
    // counting archived modes would give B's.
    const WorkMode a = mode("A", true), b = mode("B"), c = mode("C");
    QList<QUuid> switched;
    controller.update({ a, b, c }, [&](const QUuid &id) { switched.append(id); });
    shortcuts.activate("2");
    QSignalSpy pressed(&keys, &GlobalKeys::pressed);
    ASSERT_TRUE(pressed.wait(2000));
    QCoreApplication::processEvents();
    EXPECT_EQ(switched, QList<QUuid>({ c.id }));
}

} // namespace
