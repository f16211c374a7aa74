// The turns of the background requests: they wait while a switch or a recovery holds the browser,
// and neither a holder nor a waiter going away, nor the owner of the connection going, leaves a
// turn hanging.

#include "NativeTestPeer.h"

#include "connectors/NativeMessagingBridge.h"
#include "core/connections/BrowserRequests.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <memory>

using namespace Quorvel;
using namespace QuorvelTest;

namespace {

// A background job owned by `owner`: it waits for its turn, then counts.
OwnedTask<> takeTurn([[maybe_unused]] QObject &owner, BrowserRequests &requests, int &went)
{
    co_await requests.waitForTurn();
    ++went;
}

void turnEventLoop()
{
    for (int round = 0; round < 5; ++round)
        QCoreApplication::processEvents();
}

} // namespace

TEST(BrowserRequests, ATurnWaitsForEveryHold)
{
    NativeMessagingBridge bridge;
    BrowserRequests requests(bridge);
    QObject owner;
    int went = 0;

    takeTurn(owner, requests, went);
    EXPECT_EQ(went, 1) << "nothing holds the browser: the turn is now";

    BrowserRequests::Hold theSwitch = requests.hold();
    BrowserRequests::Hold theRecovery = requests.hold();
    OwnedTask<> waiting = takeTurn(owner, requests, went);
    theSwitch.reset();
    theSwitch.reset(); // twice is once
    turnEventLoop();
    EXPECT_EQ(went, 1) << "the recovery still holds it";
    theRecovery = {}; // ended by assignment
    // A switch that starts before the waiter is resumed holds it again.
    BrowserRequests::Hold next = requests.hold();
    turnEventLoop();
    EXPECT_EQ(went, 1);
    {
        BrowserRequests::Hold moved = std::move(next);
        EXPECT_FALSE(next);
        EXPECT_TRUE(requests.isHeld());
    } // the holder goes
    EXPECT_FALSE(requests.isHeld());
    ASSERT_TRUE(waitUntil([&] { return waiting.isReady(); }));
    EXPECT_EQ(went, 2);
    emit requests.released(); // a stray signal finds nobody waiting
    turnEventLoop();
    EXPECT_EQ(went, 2);
}

TEST(BrowserRequests, NeitherTheWaiterNorTheConnectionsOwnerGoingLeavesATurnHanging)
{
    NativeMessagingBridge bridge;
    int went = 0;

    // The waiter's owner goes: the turn that comes later runs nothing of it.
    {
        BrowserRequests requests(bridge);
        BrowserRequests::Hold held = requests.hold();
        auto owner = std::make_unique<QObject>();
        OwnedTask<> waiting = takeTurn(*owner, requests, went);
        owner.reset();
        held.reset();
        ASSERT_TRUE(waitUntil([&] { return waiting.isReady(); }));
        EXPECT_TRUE(waiting.wasAbandoned());
        EXPECT_EQ(went, 0);
    }

    // The owner of the connection goes while a switch holds it: the waiter ends unrun, and the
    // switch's hold, ending later, touches nothing.
    QObject owner;
    auto requests = std::make_unique<BrowserRequests>(bridge);
    BrowserRequests::Hold held = requests->hold();
    OwnedTask<> waiting = takeTurn(owner, *requests, went);
    requests.reset();
    ASSERT_TRUE(waitUntil([&] { return waiting.isReady(); }));
    EXPECT_TRUE(waiting.wasAbandoned());
    EXPECT_EQ(went, 0);
    EXPECT_FALSE(held);
    held.reset();
}
