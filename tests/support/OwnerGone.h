#pragma once

#include "platform/OwnedTask.h"

#include <QCoroTask>

namespace QuorvelTest {

// Whether a guarded coroutine ended because its owner went, as a plain coroutine awaiting it sees
// that: by OwnerGoneError, never by a value.
template<typename T>
QCoro::Task<bool> seesOwnerGone(Quorvel::OwnedTask<T> task)
{
    try {
        co_await task;
    } catch (const Quorvel::OwnerGoneError &) {
        co_return true;
    }
    co_return false;
}

} // namespace QuorvelTest
