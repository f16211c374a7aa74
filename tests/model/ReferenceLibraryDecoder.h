/*
 * Turns the JSON of a whole library into a PersistedState, one field at a time and strictly: a
 * missing key, a wrong type or a malformed value ends the decoding through fail with the path
 * where it was found. referenceDecodeLibrary parses the bytes and hands the root to
 * ReferenceDecoder::state, which descends into modes, tabs, snapshots, history and rules. Record
 * methods fetch their keys through required or optional, and both call a reader method by member
 * pointer, so every reader has the same signature: a value and its path. The decoder's only state
 * is a reference to the options, which decide how times are read.
 */
#pragma once

// The library decoder as it was before it read straight from bytes: a walk over the QJsonObject
// that QJsonDocument builds, looking each key up in turn. Kept only as the yardstick the reader
// is compared with.

#include "model/Enums.h"
#include "model/ModelCodec.h"
#include "model/codec/Calendar.h"
#include "model/codec/FieldPath.h"
#include "model/codec/JsonNumbers.h"

#include <QJsonArray>
#include <QJsonObject>

#include <cmath>

namespace QuorvelTest {

using namespace Quorvel;
using namespace Quorvel::Codec;
using namespace Qt::StringLiterals;

// Never returns, so the readers below can go straight on to the conversion after their type check.
// The message names both the type wanted and the type met.
[[noreturn]] inline void referenceWrongType(const Path &path, const char *expected, const QJsonValue &found)
{
    fail(path, u"expected "_s + QLatin1StringView(expected) + u", found "_s + jsonTypeName(found));
}

// The reader methods check the JSON type before converting because QJsonValue's own conversions do
// not fail: on a mismatch they quietly give an empty or zero value, which would pass for real
// data.
class ReferenceDecoder {
public:
    explicit ReferenceDecoder(const CodecOptions &options)
        : m_options(options)
    {
    }

    // The result type is whatever the given reader returns. Missing and null are told apart only
    // in the message; both stop the decoding. Keys that nobody asks for are never looked at, so
    // unknown ones in an object are ignored.
    template<typename Read>
    auto required(const QJsonObject &object, const Path &parent, QLatin1StringView key, Read read) const
    {
        const Path path = parent.field(key);
        const QJsonValue value = object.value(key);
        if (value.isUndefined())
            fail(path, u"missing required key"_s);
        if (value.isNull())
            fail(path, u"null in a required field"_s);
        return (this->*read)(value, path);
    }

    // Missing and null both give nothing. A value that is present gets no such leniency: with the
    // wrong type or a malformed text it fails just as in a required field.
    template<typename Read>
    auto optional(const QJsonObject &object, const Path &parent, QLatin1StringView key, Read read) const
        -> std::optional<decltype((this->*read)(QJsonValue(), Path()))>
    {
        const QJsonValue value = object.value(key);
        if (value.isUndefined() || value.isNull())
            return std::nullopt;
        return (this->*read)(value, parent.field(key));
    }

    // Without the check, toObject would give an empty object and the error would wrongly speak of
    // the first missing key inside it.
    QJsonObject object(const QJsonValue &value, const Path &path) const
    {
        if (!value.isObject())
            referenceWrongType(path, "an object", value);
        return value.toObject();
    }

    // Here a silent conversion would be worse still: a text in place of a list would read as an
    // empty list and the records would be lost without any error.
    QJsonArray array(const QJsonValue &value, const Path &path) const
    {
        if (!value.isArray())
            referenceWrongType(path, "an array", value);
        return value.toArray();
    }

    QString string(const QJsonValue &value, const Path &path) const
    {
        if (!value.isString())
            referenceWrongType(path, "a string", value);
        return value.toString();
    }

    // Only true and false pass; 0, 1 and "true" are errors.
    bool boolean(const QJsonValue &value, const Path &path) const
    {
        if (!value.isBool())
            referenceWrongType(path, "a boolean", value);
        return value.toBool();
    }

    double number(const QJsonValue &value, const Path &path) const
    {
        if (!value.isDouble())
            referenceWrongType(path, "a number", value);
        return value.toDouble();
    }

    // JSON has one number type, so whether a number is whole is settled here. A number may be held
    // as a double or as an integer, and the steps go from the range where a double is exact to the
    // one where only the integer form can be relied on.
    qint64 integer(const QJsonValue &value, const Path &path) const
    {
        if (!value.isDouble())
            referenceWrongType(path, "an integer", value);
        const double d = value.toDouble();
        // Below the limit the double is exact, however the number was written: 5 and 5.0 both give
        // 5, while 5.5 fails.
        if (std::fabs(d) < exactDoubleLimit) {
            if (d != std::trunc(d))
                fail(path, u"expected an integer, found a fractional number"_s);
            return qint64(d);
        }
        // From the limit upwards d may already be rounded, so the value is taken from the integer
        // form and not from d.
        if (heldAsInteger(value))
            return value.toInteger();
        // The limit itself, held as a double, is still accepted, with either sign.
        if (std::fabs(d) == exactDoubleLimit)
            return qint64(d);
        // Both remaining ways fail; this only decides whether the message speaks of a fraction or
        // of the range.
        if (d != std::trunc(d))
            fail(path, u"expected an integer, found a fractional number"_s);
        fail(path, u"integer beyond the range that is held exactly"_s);
    }

    // Reads through integer, so the largest value it can give is that of qint64, not of quint64.
    // The type is checked here first so that the message asks for an unsigned integer. A value of
    // -1 fails on its sign, but -0.5 already fails as a fraction.
    quint64 unsignedInteger(const QJsonValue &value, const Path &path) const
    {
        if (!value.isDouble())
            referenceWrongType(path, "an unsigned integer", value);
        const qint64 result = integer(value, path);
        if (result < 0)
            fail(path, u"expected an unsigned integer, found a negative number"_s);
        return quint64(result);
    }

    // Text that parseUuid does not accept is quoted in the error instead of becoming a null
    // identifier.
    QUuid uuid(const QJsonValue &value, const Path &path) const
    {
        if (!value.isString())
            referenceWrongType(path, "an identifier string", value);
        const QString text = value.toString();
        const std::optional<QUuid> id = parseUuid(text);
        if (!id)
            fail(path, u"malformed identifier \""_s + text + u'"');
        return *id;
    }

    // The options choose one form for the whole document: seconds counted from the reference date,
    // or text. The other form is a type error, with no attempt to guess which was meant.
    QDateTime time(const QJsonValue &value, const Path &path) const
    {
        if (m_options.timeEncoding == TimeEncoding::secondsSinceReferenceDate) {
            if (!value.isDouble())
                referenceWrongType(path, "a number of seconds", value);
            const double seconds = value.toDouble();
            // Both bounds are moved from the calendar's epoch to the reference date in whole
            // milliseconds and only then divided into seconds. The upper one adds 999 ms so that
            // the whole of the last second is still in range.
            constexpr double earliest = double(earliestSecond * 1000 - referenceDateMSecs) / 1000.0;
            constexpr double latest = double(latestSecond * 1000 + 999 - referenceDateMSecs) / 1000.0;
            // Written as a negated range so that a NaN, for which every comparison is false, would
            // be refused too. It must come before the rounding, which needs a result that fits the
            // integer type.
            if (!(seconds >= earliest && seconds <= latest))
                fail(path, u"time outside the years 0001 to 9999"_s);
            // Rounds to the nearest millisecond, so 1.2346 seconds becomes 1235 ms, and then moves
            // the count back from the reference date.
            return utcFromMSecs(std::llround(seconds * 1000.0) + referenceDateMSecs);
        }
        if (!value.isString())
            referenceWrongType(path, "a time string", value);
        const QString text = value.toString();
        std::optional<QDateTime> parsed = parseTime(text);
        if (!parsed)
            fail(path, u"malformed time \""_s + text + u"\" (expected e.g. 2025-03-01T09:30:00Z)"_s);
        return *std::move(parsed);
    }

    // An unknown text is an error, not a fallback to some default, so a library with a value this
    // program does not know is refused as a whole.
    template<typename E> E enumeration(const QJsonValue &value, const Path &path) const
    {
        if (!value.isString())
            referenceWrongType(path, "a string", value);
        const QString text = value.toString();
        const std::optional<E> result = enumFromText<E>(text);
        if (!result)
            fail(path, u"unknown value \""_s + text + u'"');
        return *result;
    }

    // Each element is read under its own index, so an error points at the one bad entry. An empty
    // array gives an empty list.
    QStringList stringList(const QJsonValue &value, const Path &path) const
    {
        const QJsonArray items = array(value, path);
        QStringList result;
        result.reserve(items.size());
        for (qsizetype i = 0; i < items.size(); ++i)
            result.append(string(items.at(i), path.element(i)));
        return result;
    }

    // The element reader is a template argument, not a parameter, so that an instance such as
    // list<WorkMode, &ReferenceDecoder::mode> has the plain value-and-path signature and can
    // itself be handed to required or optional.
    template<typename T, T (ReferenceDecoder::*Read)(const QJsonValue &, const Path &) const>
    QList<T> list(const QJsonValue &value, const Path &path) const
    {
        const QJsonArray items = array(value, path);
        QList<T> result;
        result.reserve(items.size());
        for (qsizetype i = 0; i < items.size(); ++i)
            result.append((this->*Read)(items.at(i), path.element(i)));
        return result;
    }

    // A short name for the tab list, which modes, snapshots, the inbox and the recently closed
    // tabs all share.
    QList<BrowserTab> tabs(const QJsonValue &value, const Path &path) const
    {
        return list<BrowserTab, &ReferenceDecoder::tab>(value, path);
    }

    // The fields are read in the order written, and the first bad one ends the decoding. With
    // several errors in one tab, this order decides which is reported; the same holds for the
    // other records below.
    BrowserTab tab(const QJsonValue &value, const Path &path) const
    {
        const QJsonObject o = object(value, path);
        BrowserTab r;
        r.id = required(o, path, "id"_L1, &ReferenceDecoder::uuid);
        r.browserNativeID = optional(o, path, "browserNativeID"_L1, &ReferenceDecoder::string);
        r.title = required(o, path, "title"_L1, &ReferenceDecoder::string);
        r.url = required(o, path, "url"_L1, &ReferenceDecoder::string);
        r.domain = required(o, path, "domain"_L1, &ReferenceDecoder::string);
        r.role = required(o, path, "role"_L1, &ReferenceDecoder::enumeration<TabRole>);
        r.isPinned = required(o, path, "isPinned"_L1, &ReferenceDecoder::boolean);
        r.isSleeping = required(o, path, "isSleeping"_L1, &ReferenceDecoder::boolean);
        r.estimatedMemoryMB = optional(o, path, "estimatedMemoryMB"_L1, &ReferenceDecoder::integer);
        r.lastActiveAt = required(o, path, "lastActiveAt"_L1, &ReferenceDecoder::time);
        r.groupName = optional(o, path, "groupName"_L1, &ReferenceDecoder::string);
        r.customIconPath = optional(o, path, "customIconPath"_L1, &ReferenceDecoder::string);
        r.postponedUntil = optional(o, path, "postponedUntil"_L1, &ReferenceDecoder::time);
        r.lastRestoredAt = optional(o, path, "lastRestoredAt"_L1, &ReferenceDecoder::time);
        return r;
    }

    // The three lists must be present even when empty; only the daily limit may be left out, and
    // then it stays unset, which differs from a limit of 0.
    FocusPolicy focusPolicy(const QJsonValue &value, const Path &path) const
    {
        const QJsonObject o = object(value, path);
        FocusPolicy r;
        r.allowedDomains = required(o, path, "allowedDomains"_L1, &ReferenceDecoder::stringList);
        r.blockedDomains = required(o, path, "blockedDomains"_L1, &ReferenceDecoder::stringList);
        r.confirmDomains = required(o, path, "confirmDomains"_L1, &ReferenceDecoder::stringList);
        r.disableAutoplay = required(o, path, "disableAutoplay"_L1, &ReferenceDecoder::boolean);
        r.dailyLimitMinutes = optional(o, path, "dailyLimitMinutes"_L1, &ReferenceDecoder::integer);
        return r;
    }

    MemoryPolicy memoryPolicy(const QJsonValue &value, const Path &path) const
    {
        const QJsonObject o = object(value, path);
        MemoryPolicy r;
        r.sleepAfterMinutes = required(o, path, "sleepAfterMinutes"_L1, &ReferenceDecoder::integer);
        r.archiveOnExit = required(o, path, "archiveOnExit"_L1, &ReferenceDecoder::boolean);
        r.keepCoreActive = required(o, path, "keepCoreActive"_L1, &ReferenceDecoder::boolean);
        return r;
    }

    // The nested policies are required as whole objects, so a mode without them fails instead of
    // getting default policies.
    WorkMode mode(const QJsonValue &value, const Path &path) const
    {
        const QJsonObject o = object(value, path);
        WorkMode r;
        r.id = required(o, path, "id"_L1, &ReferenceDecoder::uuid);
        r.name = required(o, path, "name"_L1, &ReferenceDecoder::string);
        r.symbol = required(o, path, "symbol"_L1, &ReferenceDecoder::string);
        r.shortcut = required(o, path, "shortcut"_L1, &ReferenceDecoder::string);
        r.strategy = required(o, path, "strategy"_L1, &ReferenceDecoder::enumeration<SwitchingStrategy>);
        r.sessionGoal = required(o, path, "sessionGoal"_L1, &ReferenceDecoder::string);
        r.tabs = required(o, path, "tabs"_L1, &ReferenceDecoder::tabs);
        r.focusPolicy = required(o, path, "focusPolicy"_L1, &ReferenceDecoder::focusPolicy);
        r.memoryPolicy = required(o, path, "memoryPolicy"_L1, &ReferenceDecoder::memoryPolicy);
        r.isArchived = required(o, path, "isArchived"_L1, &ReferenceDecoder::boolean);
        r.updatedAt = required(o, path, "updatedAt"_L1, &ReferenceDecoder::time);
        r.accentHex = optional(o, path, "accentHex"_L1, &ReferenceDecoder::string);
        r.customIconPath = optional(o, path, "customIconPath"_L1, &ReferenceDecoder::string);
        r.parentModeID = optional(o, path, "parentModeID"_L1, &ReferenceDecoder::uuid);
        return r;
    }

    // activeTabID is only parsed as an identifier; it is not compared with the tabs just read.
    Snapshot snapshot(const QJsonValue &value, const Path &path) const
    {
        const QJsonObject o = object(value, path);
        Snapshot r;
        r.id = required(o, path, "id"_L1, &ReferenceDecoder::uuid);
        r.modeID = required(o, path, "modeID"_L1, &ReferenceDecoder::uuid);
        r.tabs = required(o, path, "tabs"_L1, &ReferenceDecoder::tabs);
        r.activeTabID = optional(o, path, "activeTabID"_L1, &ReferenceDecoder::uuid);
        r.createdAt = required(o, path, "createdAt"_L1, &ReferenceDecoder::time);
        return r;
    }

    HistoryEvent historyEvent(const QJsonValue &value, const Path &path) const
    {
        const QJsonObject o = object(value, path);
        HistoryEvent r;
        r.id = required(o, path, "id"_L1, &ReferenceDecoder::uuid);
        r.kind = required(o, path, "kind"_L1, &ReferenceDecoder::enumeration<HistoryEventKind>);
        r.title = required(o, path, "title"_L1, &ReferenceDecoder::string);
        r.detail = required(o, path, "detail"_L1, &ReferenceDecoder::string);
        r.createdAt = required(o, path, "createdAt"_L1, &ReferenceDecoder::time);
        r.snapshotID = optional(o, path, "snapshotID"_L1, &ReferenceDecoder::uuid);
        r.closedTabID = optional(o, path, "closedTabID"_L1, &ReferenceDecoder::uuid);
        return r;
    }

    // Which optional fields belong to which trigger is not checked, nor is any range: an hour of
    // 30 is read as it stands.
    AutomationRule automationRule(const QJsonValue &value, const Path &path) const
    {
        const QJsonObject o = object(value, path);
        AutomationRule r;
        r.id = required(o, path, "id"_L1, &ReferenceDecoder::uuid);
        r.title = required(o, path, "title"_L1, &ReferenceDecoder::string);
        r.detail = required(o, path, "detail"_L1, &ReferenceDecoder::string);
        r.trigger = required(o, path, "trigger"_L1, &ReferenceDecoder::enumeration<AutomationTrigger>);
        r.enabled = required(o, path, "enabled"_L1, &ReferenceDecoder::boolean);
        r.requiresApproval = required(o, path, "requiresApproval"_L1, &ReferenceDecoder::boolean);
        r.targetModeID = optional(o, path, "targetModeID"_L1, &ReferenceDecoder::uuid);
        r.domain = optional(o, path, "domain"_L1, &ReferenceDecoder::string);
        r.hour = optional(o, path, "hour"_L1, &ReferenceDecoder::integer);
        r.minute = optional(o, path, "minute"_L1, &ReferenceDecoder::integer);
        r.idleMinutes = optional(o, path, "idleMinutes"_L1, &ReferenceDecoder::integer);
        r.urlPathContains = optional(o, path, "urlPathContains"_L1, &ReferenceDecoder::string);
        r.sourceDomain = optional(o, path, "sourceDomain"_L1, &ReferenceDecoder::string);
        return r;
    }

    SyncMetadata syncMetadata(const QJsonValue &value, const Path &path) const
    {
        const QJsonObject o = object(value, path);
        SyncMetadata r;
        r.revision = required(o, path, "revision"_L1, &ReferenceDecoder::unsignedInteger);
        r.modifiedAt = required(o, path, "modifiedAt"_L1, &ReferenceDecoder::time);
        r.deviceID = required(o, path, "deviceID"_L1, &ReferenceDecoder::string);
        return r;
    }

    // Each day's map is a flat array alternating identifier text and seconds, because its keys
    // are identifiers rather than texts.
    ModeUsageByDay modeUsage(const QJsonValue &value, const Path &path) const
    {
        const QJsonObject days = object(value, path);
        ModeUsageByDay result;
        for (auto day = days.constBegin(); day != days.constEnd(); ++day) {
            const QString dayKey = day.key();
            const Path dayPath = path.entry(dayKey);
            const QJsonArray flat = array(day.value(), dayPath);
            // Checked before any element is read, since the loop takes two at a time and i + 1
            // must exist. With four elements it reads the pairs 0, 1 and 2, 3; three elements fail
            // on the day's own path.
            if (flat.size() % 2 != 0)
                fail(dayPath, u"expected identifier and seconds in pairs, found an odd number of elements"_s);
            QMap<QUuid, double> usage;
            for (qsizetype i = 0; i < flat.size(); i += 2) {
                const QUuid id = uuid(flat.at(i), dayPath.element(i));
                // An identifier repeated within a day keeps its last seconds; they are not added
                // up.
                usage.insert(id, number(flat.at(i + 1), dayPath.element(i + 1)));
            }
            result.insert(dayKey, usage);
        }
        return result;
    }

    // The root of the walk. Anything wrong at any depth leaves through fail, so a caller gets
    // either a complete state or none.
    PersistedState state(const QJsonValue &value, const Path &path) const
    {
        const QJsonObject o = object(value, path);
        PersistedState r;
        // The version is only read and passed on; it does not change how the rest is decoded.
        r.schemaVersion = required(o, path, "schemaVersion"_L1, &ReferenceDecoder::integer);
        r.modes = required(o, path, "modes"_L1, &ReferenceDecoder::list<WorkMode, &ReferenceDecoder::mode>);
        r.activeModeID = required(o, path, "activeModeID"_L1, &ReferenceDecoder::uuid);
        r.inbox = required(o, path, "inbox"_L1, &ReferenceDecoder::tabs);
        r.history
            = required(o, path, "history"_L1, &ReferenceDecoder::list<HistoryEvent, &ReferenceDecoder::historyEvent>);
        r.snapshots = required(o, path, "snapshots"_L1, &ReferenceDecoder::list<Snapshot, &ReferenceDecoder::snapshot>);
        r.automations = required(
            o, path, "automations"_L1, &ReferenceDecoder::list<AutomationRule, &ReferenceDecoder::automationRule>);
        r.selectedBrowser = required(o, path, "selectedBrowser"_L1, &ReferenceDecoder::enumeration<BrowserKind>);
        // A missing or null list becomes an empty one here, as does the usage map below, so the
        // result does not tell absent from empty.
        r.recentlyClosedTabs
            = optional(o, path, "recentlyClosedTabs"_L1, &ReferenceDecoder::tabs).value_or(QList<BrowserTab>());
        r.modeUsageByDay
            = optional(o, path, "modeUsageByDay"_L1, &ReferenceDecoder::modeUsage).value_or(ModeUsageByDay());
        // Kept as an optional, unlike the two above, so that absent metadata stays distinct from
        // metadata with revision 0.
        r.syncMetadata = optional(o, path, "syncMetadata"_L1, &ReferenceDecoder::syncMetadata);
        return r;
    }

private:
    // Held by reference, so the options must outlive the decoder. That holds in
    // referenceDecodeLibrary, where the decoder is a temporary used within one expression.
    const CodecOptions &m_options;
};

// Parsing comes first, and the walk then begins at an empty path, to which each level adds its key
// or index.
inline PersistedState referenceDecodeLibrary(const QByteArray &json, const CodecOptions &options = {})
{
    return ReferenceDecoder(options).state(parseDocumentObject(json), Path());
}

} // namespace QuorvelTest
