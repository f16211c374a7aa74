/*
 * Walks a parsed QJsonValue with a stack of frames, one for each open container, holding that
 * container and the index of the current member or element. The begin and next calls end in
 * leaveOrLoad(), which sets m_current, and the scalar reads take their value from there without
 * moving on.
 */
#include "model/codec/JsonTreeReader.h"

#include "model/codec/JsonNumbers.h"

namespace Quorvel::Codec {

JsonTreeReader::JsonTreeReader(const QJsonValue &root)
    : m_current(root)
{
}

JsonKind JsonTreeReader::kind() const
{
    switch (m_current.type()) {
    case QJsonValue::Bool:
        return JsonKind::boolean;
    case QJsonValue::Double:
        return JsonKind::number;
    case QJsonValue::String:
        return JsonKind::string;
    case QJsonValue::Array:
        return JsonKind::array;
    case QJsonValue::Object:
        return JsonKind::object;
    case QJsonValue::Undefined:
        return JsonKind::missing;
    case QJsonValue::Null:
        break;
    }
    return JsonKind::null;
}

QStringView JsonTreeReader::stringView()
{
    // Kept in a member because the view needs a string that outlives this call; the next
    // stringView() replaces it.
    m_text = m_current.toString();
    return m_text;
}

JsonNumber JsonTreeReader::number() const
{
    JsonNumber result;
    result.isInteger = heldAsInteger(m_current);
    // For 1.5 this gives 0, so integer counts only when isInteger is set.
    result.integer = m_current.toInteger();
    result.value = m_current.toDouble();
    return result;
}

bool JsonTreeReader::leaveOrLoad(bool hasMore)
{
    // An empty container is popped at once, so a begin call that returns false needs no next call.
    // For [7, 8], beginArray() loads 7, nextElement() loads 8, and the second nextElement()
    // reaches index 2, pops the frame and returns false.
    if (!hasMore) {
        m_frames.removeLast();
        return false;
    }
    const Frame &frame = m_frames.constLast();
    if (frame.isObject) {
        const auto member = frame.object.constBegin() + frame.index;
        m_key = member.key();
        m_current = member.value();
    } else {
        m_current = frame.array.at(frame.index);
    }
    return true;
}

bool JsonTreeReader::beginObject()
{
    Frame &frame = m_frames.emplaceBack();
    frame.isObject = true;
    frame.object = m_current.toObject();
    return leaveOrLoad(!frame.object.isEmpty());
}

bool JsonTreeReader::nextMember()
{
    Frame &frame = m_frames.last();
    ++frame.index;
    return leaveOrLoad(frame.index < frame.object.size());
}

bool JsonTreeReader::beginArray()
{
    Frame &frame = m_frames.emplaceBack();
    frame.array = m_current.toArray();
    return leaveOrLoad(!frame.array.isEmpty());
}

bool JsonTreeReader::nextElement()
{
    Frame &frame = m_frames.last();
    ++frame.index;
    return leaveOrLoad(frame.index < frame.array.size());
}

// QJsonObject gives a key back without a leading byte order mark that its lookup still sees, so
// the member counts as the one a lookup by name would find.
bool JsonTreeReader::keyIs(QLatin1StringView name) const
{
    if (m_key != name)
        return false;
    const Frame &frame = m_frames.constLast();
    return frame.object.constFind(name) == frame.object.constBegin() + frame.index;
}

} // namespace Quorvel::Codec
