#pragma once

// Reads back what the host sends the browser as parts of one frame, checking each part as the
// browser and the extension would take it.

#include "FrameParts.h"

#include "connectors/NativeFrame.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace QuorvelTest {

struct JoinedParts {
    QByteArray text; // the data of every part, in order, as UTF-8
    QString id;
    int count = 0;
    QByteArray rest; // what followed the last part
};

// Joins the parts at the front of frames; nothing (with why in problem) when a part is too large,
// not JSON, out of order, of another frame, or when the frames end before the last part.
inline std::optional<JoinedParts> joinParts(const QByteArray &frames, QString &problem)
{
    Quorvel::NativeFrame::Reader reader;
    reader.append(frames.constData(), std::size_t(frames.size()));
    JoinedParts joined;
    for (int index = 0;; ++index) {
        Quorvel::NativeFrame::Reader::Frame frame;
        if (reader.next(frame) != Quorvel::NativeFrame::Reader::Status::frame) {
            problem = QStringLiteral("the frames end before part %1").arg(index);
            return std::nullopt;
        }
        if (frame.payload.size() > Quorvel::FrameParts::partLimit) {
            problem = QStringLiteral("part %1 holds %2 bytes").arg(index).arg(frame.payload.size());
            return std::nullopt;
        }
        QJsonParseError error {};
        const QJsonDocument document
            = QJsonDocument::fromJson(QByteArray(frame.payload.data(), qsizetype(frame.payload.size())), &error);
        const QJsonObject part = document.object().value(QLatin1String("quorvelPart")).toObject();
        if (error.error != QJsonParseError::NoError || document.object().size() != 1 || part.size() != 4) {
            problem = QStringLiteral("part %1 is no part: %2").arg(index).arg(error.errorString());
            return std::nullopt;
        }
        if (index == 0) {
            joined.id = part.value(QLatin1String("id")).toString();
            joined.count = part.value(QLatin1String("count")).toInt();
        }
        if (part.value(QLatin1String("id")).toString() != joined.id || joined.id.isEmpty()
            || part.value(QLatin1String("index")).toInt(-1) != index
            || part.value(QLatin1String("count")).toInt(-1) != joined.count
            || !part.value(QLatin1String("data")).isString()) {
            problem = QStringLiteral("part %1 does not follow part 0").arg(index);
            return std::nullopt;
        }
        joined.text += part.value(QLatin1String("data")).toString().toUtf8();
        if (index + 1 == joined.count) {
            joined.rest = frames.right(qsizetype(reader.buffered()));
            return joined;
        }
    }
}

} // namespace QuorvelTest
