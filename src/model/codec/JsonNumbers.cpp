#include "model/codec/JsonNumbers.h"

#include "model/ModelCodec.h"

#include <QVariant>

#include <cmath>
#include <limits>

namespace Quorvel::Codec {

using namespace Qt::StringLiterals;

bool heldAsInteger(const QJsonValue &value)
{
    return value.toVariant().typeId() == QMetaType::LongLong;
}

QJsonValue finiteNumber(double value)
{
    if (!std::isfinite(value))
        throw EncodingError(u"a number that is not finite cannot be written"_s);
    // Negative zero would come back as an integer zero and write differently the second time.
    return value == 0.0 ? 0.0 : value;
}

qint64 checkedRevision(quint64 revision)
{
    if (revision > quint64(std::numeric_limits<qint64>::max()))
        throw EncodingError(
            u"revision "_s + QString::number(revision) + u" is beyond what a library document holds exactly"_s);
    return qint64(revision);
}

} // namespace Quorvel::Codec
