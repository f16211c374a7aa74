#pragma once

// Builds a QJsonObject with the same pushes as JsonByteWriter, so that the records other messages
// carry as QJsonObject are written by the very code that writes the library. Private to the codec.

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QLatin1StringView>
#include <QString>
#include <QUuid>

#include <vector>

namespace Quorvel::Codec {

class JsonTreeWriter {
public:
    // The top-level object, once it is closed.
    QJsonObject takeObject() { return std::move(m_result); }

    void beginObject() { m_frames.emplace_back().isObject = true; }
    void endObject();
    void beginArray() { m_frames.emplace_back().isObject = false; }
    void endArray();

    void key(QLatin1StringView name)
    {
        m_frames.back().key = name;
        m_frames.back().keyIsText = false;
    }
    void keyText(const QString &name)
    {
        m_frames.back().keyText = name;
        m_frames.back().keyIsText = true;
    }
    void element() { }

    void boolean(bool value) { put(value); }
    void integer(qint64 value) { put(value); }
    void number(double value);
    void uuid(const QUuid &id);
    void timeText(const QDateTime &value);
    void string(const QString &text) { put(text); }

private:
    struct Frame {
        bool isObject = false;
        QJsonObject object;
        QJsonArray array;
        // The key of the next member: a name of the format, or a data key.
        QLatin1StringView key;
        QString keyText;
        bool keyIsText = false;
    };

    void put(const QJsonValue &value);

    std::vector<Frame> m_frames;
    QJsonObject m_result;
};

} // namespace Quorvel::Codec
