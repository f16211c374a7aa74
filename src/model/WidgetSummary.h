#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QUuid>

#include <optional>

namespace Quorvel {

struct PersistedState;

// What a summary file holds under each key, read key by key for a reader that takes what it
// finds: nothing where a key is absent or holds another JSON type; integers only as whole JSON
// numbers; the time only as a finite number.
struct WidgetSummaryKeys {
    std::optional<qint64> schemaVersion;
    std::optional<QString> activeModeID;
    std::optional<QString> activeModeName;
    std::optional<QString> activeModeSymbol;
    std::optional<qint64> activeTabCount;
    std::optional<qint64> inboxCount;
    std::optional<double> updatedAt;

    // Nothing when the bytes are not one JSON object.
    static std::optional<WidgetSummaryKeys> read(const QByteArray &bytes);
};

// The little the desktop widget shows: the active mode and the inbox count. The application
// writes it as one JSON object with all seven keys at once; the widget only reads it, and only a
// summary of the schema version it knows.
struct WidgetSummary {
    static constexpr qint64 schemaVersion = 1;
    static QString fileName() { return QStringLiteral("widget-summary.json"); }

    QUuid activeModeID;
    QString activeModeName;
    QString activeModeSymbol;
    qint64 activeTabCount = 0;
    qint64 inboxCount = 0;
    QDateTime updatedAt;

    // The summary of a library at a time; nothing when the active mode identifier names no mode
    // (the widget then keeps what it showed before).
    static std::optional<WidgetSummary> of(const PersistedState &state, const QDateTime &now);

    // Compact JSON: "widgetSchemaVersion", "widgetActiveModeID" (upper-case identifier),
    // "widgetActiveModeName", "widgetActiveModeSymbol", "widgetActiveTabCount",
    // "widgetInboxCount", "widgetUpdatedAt" (seconds since 1970, with milliseconds).
    QByteArray toJson() const;
    // Nothing for anything but an object of schema version 1 whose keys all have their types.
    static std::optional<WidgetSummary> fromJson(const QByteArray &bytes);

    bool operator==(const WidgetSummary &) const = default;
};

} // namespace Quorvel
