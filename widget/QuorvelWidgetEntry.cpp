#include "QuorvelWidgetEntry.h"

#include "platform/Clock.h"

namespace Quorvel {

const QuorvelWidgetEntry &QuorvelWidgetEntry::placeholder(const Clock &clock)
{
    // A function-local static: made once, thread-safe, kept until the process ends.
    static const QuorvelWidgetEntry entry {
        clock.now(),
        QStringLiteral("Рабочий режим"),
        QStringLiteral("terminal"),
        5,
        2,
    };
    return entry;
}

} // namespace Quorvel
