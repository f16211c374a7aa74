/*
 * Carries the active mode of a library to the widget as one flat JSON object and reads that object
 * back in two ways. WidgetSummary::of() picks the values out of the state, toJson() writes them
 * and fromJson() rebuilds a summary only when the whole object fits. WidgetSummaryKeys::read() is
 * the lenient counterpart and keeps whatever single values are usable. Both readers go through
 * wholeNumber() and the same key constants, so they agree on what counts as an integer.
 */
#include "WidgetSummary.h"

#include "BoundedText.h"
#include "ModelCodec.h"
#include "Records.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace Quorvel {

namespace {

namespace Key {
constexpr QLatin1StringView schemaVersion("widgetSchemaVersion");
constexpr QLatin1StringView activeModeID("widgetActiveModeID");
constexpr QLatin1StringView activeModeName("widgetActiveModeName");
constexpr QLatin1StringView activeModeSymbol("widgetActiveModeSymbol");
constexpr QLatin1StringView activeTabCount("widgetActiveTabCount");
constexpr QLatin1StringView inboxCount("widgetInboxCount");
constexpr QLatin1StringView updatedAt("widgetUpdatedAt");
} // namespace Key

// Far beyond any real publication time, and small enough to turn into milliseconds exactly.
constexpr double maximumSeconds = 1e12;

// A whole number the JSON layer holds exactly.
std::optional<qint64> wholeNumber(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    // The bound is 2^53, up to which a double holds whole numbers exactly. Checking it before the
    // cast also keeps infinities and huge values away from the conversion to qint64, which is
    // undefined for them. 3.0 gives 3; 3.5 gives nothing.
    if (number != std::floor(number) || std::fabs(number) > 9007199254740992.0)
        return std::nullopt;
    return qint64(number);
}

std::optional<QString> text(const QJsonValue &value)
{
    return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
}

} // namespace

std::optional<WidgetSummaryKeys> WidgetSummaryKeys::read(const QByteArray &bytes)
{
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    WidgetSummaryKeys keys;
    // From here each member is filled on its own: a wrong type under one key leaves that member
    // empty and does not touch the others.
    keys.schemaVersion = wholeNumber(object.value(Key::schemaVersion));
    keys.activeModeID = text(object.value(Key::activeModeID));
    keys.activeModeName = text(object.value(Key::activeModeName));
    keys.activeModeSymbol = text(object.value(Key::activeModeSymbol));
    keys.activeTabCount = wholeNumber(object.value(Key::activeTabCount));
    keys.inboxCount = wholeNumber(object.value(Key::inboxCount));
    const QJsonValue updated = object.value(Key::updatedAt);
    if (updated.isDouble() && std::isfinite(updated.toDouble()))
        keys.updatedAt = updated.toDouble();
    return keys;
}

std::optional<WidgetSummary> WidgetSummary::of(const PersistedState &state, const QDateTime &now)
{
    for (const WorkMode &mode : state.modes) {
        // The first mode with the active identifier decides; a later one with the same identifier
        // is not reached.
        if (mode.id != state.activeModeID)
            continue;
        WidgetSummary summary;
        summary.activeModeID = mode.id;
        // The widget shows two lines of it at most; a name of megabytes would be written on every save.
        summary.activeModeName = boundedText(mode.name);
        summary.activeModeSymbol = mode.symbol;
        summary.activeTabCount = mode.tabs.size();
        summary.inboxCount = state.inbox.size();
        summary.updatedAt = now;
        return summary;
    }
    return std::nullopt;
}

QByteArray WidgetSummary::toJson() const
{
    QJsonObject object;
    object.insert(Key::schemaVersion, schemaVersion);
    object.insert(Key::activeModeID, formatUuid(activeModeID));
    object.insert(Key::activeModeName, activeModeName);
    object.insert(Key::activeModeSymbol, activeModeSymbol);
    object.insert(Key::activeTabCount, activeTabCount);
    object.insert(Key::inboxCount, inboxCount);
    // Milliseconds survive as the fraction: 1500 ms is written as 1.5.
    object.insert(Key::updatedAt, double(updatedAt.toMSecsSinceEpoch()) / 1000.0);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<WidgetSummary> WidgetSummary::fromJson(const QByteArray &bytes)
{
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    // An empty optional compares unequal to the version, so a missing or fractional version is
    // refused just like a different one.
    if (wholeNumber(object.value(Key::schemaVersion)) != schemaVersion)
        return std::nullopt;
    const QJsonValue id = object.value(Key::activeModeID);
    const QJsonValue name = object.value(Key::activeModeName);
    const QJsonValue symbol = object.value(Key::activeModeSymbol);
    const auto tabs = wholeNumber(object.value(Key::activeTabCount));
    const auto inbox = wholeNumber(object.value(Key::inboxCount));
    const QJsonValue updated = object.value(Key::updatedAt);
    // The limit keeps the conversion below in range: 1e12 seconds are 1e15 milliseconds, still
    // under 2^53 and well inside qint64.
    if (!id.isString() || !name.isString() || !symbol.isString() || !tabs || !inbox || !updated.isDouble()
        || !std::isfinite(updated.toDouble()) || std::fabs(updated.toDouble()) > maximumSeconds)
        return std::nullopt;
    const std::optional<QUuid> modeID = parseUuid(id.toString());
    if (!modeID)
        return std::nullopt;
    WidgetSummary summary;
    summary.activeModeID = *modeID;
    summary.activeModeName = name.toString();
    summary.activeModeSymbol = symbol.toString();
    summary.activeTabCount = *tabs;
    summary.inboxCount = *inbox;
    // Rounding undoes the division in toJson(): a product such as 1.001 * 1000.0 can land just
    // under 1001, and truncation would then lose a millisecond.
    summary.updatedAt = QDateTime::fromMSecsSinceEpoch(qint64(std::llround(updated.toDouble() * 1000.0)), Qt::UTC);
    return summary;
}

} // namespace Quorvel
