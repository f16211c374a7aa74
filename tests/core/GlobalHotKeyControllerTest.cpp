#include "core/services/GlobalHotKeyController.h"

#include "platform/GlobalKeys.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

using namespace Quorvel;

// This file's fixtures and cases, kept apart from the files a unity build compiles with it.
namespace GlobalHotKeyControllerTest {

namespace {

// Takes what it is asked for except the positions another program holds.
class FakeKeys final : public GlobalKeys {
public:
    QList<int> grab(const QList<int> &positions) override
    {
        QList<int> taken;
        for (const int position : positions) {
            if (!heldElsewhere.contains(position))
                taken.append(position);
        }
        return held = taken;
    }
    QList<int> held;
    QList<int> heldElsewhere;
};

WorkMode mode(bool archived = false)
{
    WorkMode m;
    m.id = QUuid::createUuid();
    m.isArchived = archived;
    return m;
}

} // namespace

TEST(GlobalHotKeyController, TheFirstNineModesInUseGetTheKeysInOrder)
{
    FakeKeys keys;
    GlobalHotKeyController controller(keys);
    QList<QUuid> switched;
    const auto action = [&](const QUuid &id) { switched.append(id); };

    QList<WorkMode> modes { mode(true), mode(), mode() };
    for (int i = 0; i < 10; ++i)
        modes.append(mode());
    controller.update(modes, action);
    EXPECT_EQ(keys.held, QList<int>({ 1, 2, 3, 4, 5, 6, 7, 8, 9 }));
    emit keys.pressed(1);
    emit keys.pressed(9);
    QCoreApplication::processEvents();
    EXPECT_EQ(switched, QList<QUuid>({ modes[1].id, modes[9].id }));

    // A key held elsewhere maps to nothing; the others keep their numbers.
    switched.clear();
    keys.heldElsewhere = { 1 };
    controller.update({ mode(true), modes[1], modes[2] }, action);
    EXPECT_EQ(keys.held, QList<int>({ 2 }));
    emit keys.pressed(1);
    emit keys.pressed(2);
    emit keys.pressed(5);
    QCoreApplication::processEvents();
    EXPECT_EQ(switched, QList<QUuid>({ modes[2].id }));

    controller.update({ mode(true) }, action);
    EXPECT_TRUE(keys.held.isEmpty());
}

} // namespace GlobalHotKeyControllerTest
