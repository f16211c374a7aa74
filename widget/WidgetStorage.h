#pragma once

#include "QuorvelWidgetEntry.h"

#include <QString>

#include <optional>

namespace Quorvel {

class Clock;

// Reads the summary the application publishes ("widget-summary.json" in its data folder). Every
// call reads the file afresh; nothing is cached.
class WidgetStorage {
public:
    // Anything larger is not a summary the application wrote.
    static constexpr qint64 maximumFileSize = 64 * 1024;

    WidgetStorage(QString directory, const Clock &clock);

    const QString &directory() const { return m_directory; }
    QString filePath() const;

    // The published summary, or nothing: no file, not a regular file, too large, not a JSON
    // object, or a schema version other than 1. Keys that are absent or of another JSON type
    // read as their defaults; a time outside the range of dates reads as 1970.
    std::optional<QuorvelWidgetEntry> published() const;
    // The published summary, else the placeholder.
    QuorvelWidgetEntry summary() const;

    const Clock &clock() const { return m_clock; }

private:
    QString m_directory;
    const Clock &m_clock;
};

} // namespace Quorvel
