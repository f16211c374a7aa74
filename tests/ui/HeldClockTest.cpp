#include "ui/design/HeldClock.h"

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QPointer>
#include <QTimer>

using namespace Quorvel;
using namespace std::chrono_literals;

// Moving the held clock must not decide when objects go: a test that looks at a movement would
// otherwise see an object gone that the running application still holds until its event loop turns.
TEST(HeldClock, MovingTimeDeletesNothingTheEventLoopWouldNotYet)
{
    HeldClock clock;
    QPointer<QObject> leaving = new QObject;
    leaving->deleteLater();
    clock.advance(0ms);
    clock.advance(100ms);
    HeldClock::settle();
    EXPECT_TRUE(leaving) << "time moved, the event loop did not turn";

    QEventLoop loop;
    QTimer::singleShot(0, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_FALSE(leaving) << "gone once the event loop turns";
}
