#pragma once

#include <QtGlobal>

#include <limits>

namespace Quorvel {

// minutes × 60 of a stored or preference value that may be anything: saturates instead of
// overflowing.
constexpr qint64 secondsOfMinutes(qint64 minutes)
{
    constexpr qint64 largest = std::numeric_limits<qint64>::max();
    constexpr qint64 smallest = std::numeric_limits<qint64>::min();
    if (minutes > largest / 60)
        return largest;
    if (minutes < smallest / 60)
        return smallest;
    return minutes * 60;
}

} // namespace Quorvel
