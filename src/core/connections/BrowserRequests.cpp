/*
 * Counts the holds on the browser and wakes waiting work when the count falls to zero. Each Hold
 * gives back one count when reset or destroyed, and moving it passes that duty on.
 */
#include "BrowserRequests.h"

#include "connectors/NativeMessagingBridge.h"
#include "platform/SignalWait.h"

#include <utility>

namespace Quorvel {

BrowserRequests::Hold::Hold(BrowserRequests *owner)
    : m_owner(owner)
{
}

BrowserRequests::Hold::Hold(Hold &&other) noexcept
    : m_owner(std::exchange(other.m_owner, nullptr))
{
}

BrowserRequests::Hold &BrowserRequests::Hold::operator=(Hold &&other) noexcept
{
    if (this != &other) {
        // Gives back the hold already owned before taking over the other, or its count would never
        // drop.
        reset();
        m_owner = std::exchange(other.m_owner, nullptr);
    }
    return *this;
}

BrowserRequests::Hold::~Hold()
{
    reset();
}

void BrowserRequests::Hold::reset()
{
    // The pointer is cleared first, so a second reset releases nothing. It is null if the queue
    // died earlier.
    if (BrowserRequests *owner = std::exchange(m_owner, nullptr).data())
        owner->release();
}

BrowserRequests::BrowserRequests(NativeMessagingBridge &bridge, QObject *parent)
    : QObject(parent)
    , m_bridge(bridge)
{
}

BrowserRequests::Hold BrowserRequests::hold()
{
    ++m_holds;
    return Hold(this);
}

void BrowserRequests::release()
{
    if (m_holds > 0 && --m_holds == 0)
        emit released();
}

OwnedTask<> BrowserRequests::waitForTurn()
{
    // A hold taken again before the wait resumed (a switch right after another) keeps it waiting.
    while (m_holds > 0)
        co_await SignalWait(this, &BrowserRequests::released);
}

QCoro::Task<QJsonObject> BrowserRequests::request(QString method, QJsonObject params)
{
    // Holds are not checked here: background callers must await waitForTurn() first.
    return m_bridge.request(std::move(method), std::move(params));
}

} // namespace Quorvel
