/*
 * Builds JSON from the inside out: a begin call pushes a frame, values gather in it through put(),
 * and the end call pops it and puts the finished container into its parent.
 */
#include "model/codec/JsonTreeWriter.h"

#include "model/ModelCodec.h"
#include "model/codec/JsonNumbers.h"

namespace Quorvel::Codec {

void JsonTreeWriter::endObject()
{
    QJsonObject done = std::move(m_frames.back().object);
    m_frames.pop_back();
    // Without a parent this is the top-level object, which takeObject() hands out.
    if (m_frames.empty())
        m_result = std::move(done);
    else
        put(done);
}

void JsonTreeWriter::endArray()
{
    const QJsonArray done = std::move(m_frames.back().array);
    m_frames.pop_back();
    put(done);
}

void JsonTreeWriter::number(double value)
{
    put(finiteNumber(value));
}

void JsonTreeWriter::uuid(const QUuid &id)
{
    put(formatUuid(id));
}

void JsonTreeWriter::timeText(const QDateTime &value)
{
    put(formatTime(value));
}

void JsonTreeWriter::put(const QJsonValue &value)
{
    // Needs an open frame; a repeated key replaces the earlier value.
    Frame &frame = m_frames.back();
    if (!frame.isObject)
        frame.array.append(value);
    else if (!frame.keyIsText)
        frame.object.insert(frame.key, value);
    else
        frame.object.insert(frame.keyText, value);
}

} // namespace Quorvel::Codec
