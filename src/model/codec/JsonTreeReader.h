#pragma once

// Walks a QJsonValue that is already parsed with the same pulls as JsonByteReader, so that the
// records other messages carry as QJsonValue are read by the very code that reads the library.
// Private to the codec.

#include "model/codec/JsonKind.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>

namespace Quorvel::Codec {

class JsonTreeReader {
public:
    explicit JsonTreeReader(const QJsonValue &root);

    JsonKind kind() const;
    QString string() const { return m_current.toString(); }
    QStringView stringView();
    bool boolean() const { return m_current.toBool(); }
    JsonNumber number() const;
    void skip() { }

    bool beginObject();
    bool nextMember();
    bool beginArray();
    bool nextElement();

    bool keyIs(QLatin1StringView name) const;
    QString key() const { return m_key; }
    QString memberName() const { return m_key; }

    struct Mark {
        qsizetype depth;
    };
    Mark mark() const { return { m_frames.size() }; }
    void skipFrom(Mark mark) { m_frames.resize(mark.depth); }

private:
    struct Frame {
        // Positions rather than iterators: an object's iterator points at the object, which moves
        // when the stack grows.
        bool isObject = false;
        QJsonObject object;
        QJsonArray array;
        qsizetype index = 0;
    };
    bool leaveOrLoad(bool hasMore);

    QJsonValue m_current;
    QList<Frame> m_frames;
    QString m_key;
    QString m_text;
};

} // namespace Quorvel::Codec
