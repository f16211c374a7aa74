/*
 * Gives the milliseconds since 1970 of a time about to be written, or throws when the codec's
 * range cannot hold it.
 */
#include "model/codec/Calendar.h"

#include "model/ModelCodec.h"

namespace Quorvel::Codec {

using namespace Qt::StringLiterals;

qint64 writableMSecs(const QDateTime &time)
{
    if (!time.isValid())
        throw EncodingError(u"an invalid time cannot be written"_s);
    const qint64 msecs = time.toMSecsSinceEpoch();
    // Rounding down puts 1 ms before the year 0001 outside the range; truncation would let it in.
    const qint64 seconds = floorDiv(msecs, 1000);
    if (seconds < earliestSecond || seconds > latestSecond)
        throw EncodingError(u"time outside the years 0001 to 9999: "_s + QString::number(msecs) + u" ms"_s);
    return msecs;
}

} // namespace Quorvel::Codec
