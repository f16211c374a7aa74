/*
 * Turns JSON into records from one list of fields per record. object() walks the members of the
 * source and hands each known one to read(), which calls the field's reader for a plain value, a
 * list or a nested record; check() then goes through the fields in listed order and throws the
 * first error. The source's position is the shared state: a reader that succeeds must consume
 * exactly one value, and code that catches a DecodingError to carry on must call skipFrom() with a
 * mark taken at the value's start.
 */
#pragma once

// Reads the records from either JSON reader (JsonByteReader for the library's bytes,
// JsonTreeReader for a QJsonValue other messages carry), so both are read by the very same code.
// Private to the codecs of records: the model's, and those of records made of the model's (the
// onboarding draft), which list their fields for object() with readers of their own.

#include "model/Enums.h"
#include "model/ModelCodec.h"
#include "model/codec/Calendar.h"
#include "model/codec/FieldPath.h"
#include "model/codec/JsonKind.h"
#include "model/codec/JsonNumbers.h"

#include <array>
#include <cmath>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace Quorvel::Codec {

using namespace Qt::StringLiterals;

// One field of a record: its key, where its value goes and how it is read (a member of Decoder,
// or a function given the decoder and the field's path).
template<bool Required, typename T, typename Read> struct Field {
    QLatin1StringView key;
    // Refers into the record being filled, so copying a Field copies no value, and the record must
    // live until object() returns.
    T &target;
    Read read;
};

// Whether a field may be absent is part of the type, so read() and check() know it without a flag
// stored in the field.
template<typename T, typename Read> Field<true, T, Read> required(QLatin1StringView key, T &target, Read read)
{
    return { key, target, read };
}

// An optional field that is missing or null leaves the target empty.
template<typename T, typename Read> Field<false, T, Read> optional(QLatin1StringView key, T &target, Read read)
{
    return { key, target, read };
}

// Reads records from either reader. Members come in whatever order the document has them, but a
// record fails on the first of its fields, in the order listed, that is missing or wrong, as it
// always has: a failed field is remembered, its value skipped, and the record carries on so that
// the whole document is still checked for syntax, which takes precedence over any field.
template<typename Source> class Decoder {
public:
    Decoder(Source &source, const CodecOptions &options)
        : m_in(source)
        , m_options(options)
    {
    }

    // ---- values

    void expect(JsonKind kind, const char *expected, const Path &path)
    {
        // Only looks at the next value and consumes nothing, so a caller can check a kind and then
        // call a reader that checks it again.
        const JsonKind found = m_in.kind();
        if (found != kind)
            wrongType(path, expected, found);
    }

    QString string(const Path &path)
    {
        expect(JsonKind::string, "a string", path);
        return m_in.string();
    }

    bool boolean(const Path &path)
    {
        expect(JsonKind::boolean, "a boolean", path);
        return m_in.boolean();
    }

    double number(const Path &path)
    {
        expect(JsonKind::number, "a number", path);
        return m_in.number().value;
    }

    qint64 integer(const Path &path)
    {
        expect(JsonKind::number, "an integer", path);
        const JsonNumber n = m_in.number();
        const double d = n.value;
        // Below the limit the double alone decides: 3.0 gives 3, and 3.5 fails.
        if (std::fabs(d) < exactDoubleLimit) {
            if (d != std::trunc(d))
                fail(path, u"expected an integer, found a fractional number"_s);
            return qint64(d);
        }
        // From the limit on, neighbouring integers can share one double, so the integer kept by
        // the reader is used instead of a cast that could give the neighbour.
        if (n.isInteger)
            return n.integer;
        if (std::fabs(d) == exactDoubleLimit)
            return qint64(d);
        // What is left was not held as an integer and is too large to trust as a double: a value
        // like 1e300 is whole, yet fails as beyond the exact range.
        if (d != std::trunc(d))
            fail(path, u"expected an integer, found a fractional number"_s);
        fail(path, u"integer beyond the range that is held exactly"_s);
    }

    quint64 unsignedInteger(const Path &path)
    {
        // Checked here although integer() checks too, so that a wrong type is reported as an
        // unsigned integer being expected.
        expect(JsonKind::number, "an unsigned integer", path);
        // The value passes through qint64, so nothing above the largest qint64 can be returned.
        const qint64 result = integer(path);
        if (result < 0)
            fail(path, u"expected an unsigned integer, found a negative number"_s);
        return quint64(result);
    }

    QUuid uuid(const Path &path)
    {
        expect(JsonKind::string, "an identifier string", path);
        const QStringView text = m_in.stringView();
        const std::optional<QUuid> id = parseUuid(text);
        if (!id)
            fail(path, u"malformed identifier \""_s + text + u'"');
        return *id;
    }

    QDateTime time(const Path &path)
    {
        if (m_options.timeEncoding == TimeEncoding::secondsSinceReferenceDate) {
            expect(JsonKind::number, "a number of seconds", path);
            const double seconds = m_in.number().value;
            // The limits are moved to the 2001 reference date, where 0 means 2001-01-01T00:00:00Z.
            // The upper one includes the last 999 ms of the year 9999.
            constexpr double earliest = double(earliestSecond * 1000 - referenceDateMSecs) / 1000.0;
            constexpr double latest = double(latestSecond * 1000 + 999 - referenceDateMSecs) / 1000.0;
            // Written as a negated range so that NaN, which fails both comparisons, is refused as
            // well. It also has to precede the rounding, which could not represent an arbitrarily
            // large product.
            if (!(seconds >= earliest && seconds <= latest))
                fail(path, u"time outside the years 0001 to 9999"_s);
            // 1.5 seconds become 1500 ms, and adding the reference date gives 978307201500 ms
            // since 1970.
            return utcFromMSecs(std::llround(seconds * 1000.0) + referenceDateMSecs);
        }
        expect(JsonKind::string, "a time string", path);
        const QStringView text = m_in.stringView();
        std::optional<QDateTime> parsed = parseTime(text);
        if (!parsed)
            fail(path, u"malformed time \""_s + text + u"\" (expected e.g. 2025-03-01T09:30:00Z)"_s);
        return *std::move(parsed);
    }

    template<typename E> E enumeration(const Path &path)
    {
        expect(JsonKind::string, "a string", path);
        const QStringView text = m_in.stringView();
        const std::optional<E> result = enumFromText<E>(text);
        // An unknown text is an error, never a default value, so a newly introduced name makes
        // older code refuse the record.
        if (!result)
            fail(path, u"unknown value \""_s + text + u'"');
        return *result;
    }

    template<typename T, auto Read> QList<T> list(const Path &path)
    {
        expect(JsonKind::array, "an array", path);
        QList<T> result;
        // An empty array makes beginArray() return false and gives an empty list. A failing
        // element throws straight out of the loop and leaves the source inside the array; the
        // caller that catches the error has to move it on.
        if (m_in.beginArray()) {
            qsizetype i = 0;
            do
                result.append(std::invoke(Read, *this, path.element(i++)));
            while (m_in.nextElement());
        }
        return result;
    }

    // A flat array alternating two values, as a map is written whose keys are not texts: each
    // element goes to readElement(index, its path) in turn. The count is checked before any
    // element, so an odd one wins over a wrong element; after a failed element the rest are only
    // skipped.
    template<typename ReadElement> void pairs(const Path &path, const QString &oddCountReason, ReadElement readElement)
    {
        expect(JsonKind::array, "an array", path);
        qsizetype count = 0;
        std::optional<DecodingError> failure;
        if (m_in.beginArray()) {
            do {
                // Taken anew for each element, because a failed reader may stop anywhere inside
                // its value, and the loop can only go on from the element's end.
                const auto elementMark = m_in.mark();
                try {
                    if (failure)
                        m_in.skip();
                    else
                        readElement(count, path.element(count));
                } catch (const DecodingError &error) {
                    failure = error;
                    m_in.skipFrom(elementMark);
                }
                // Failed and skipped elements count too; otherwise the parity check below would
                // judge the wrong length.
                ++count;
            } while (m_in.nextElement());
        }
        if (count % 2 != 0)
            fail(path, oddCountReason);
        if (failure)
            throw *failure;
    }

    QStringList stringList(const Path &path) { return list<QString, &Decoder::string>(path); }
    QList<BrowserTab> tabs(const Path &path) { return list<BrowserTab, &Decoder::tab>(path); }

    // ---- records

    template<typename... Fields> void object(const Path &path, Fields... fields)
    {
        expect(JsonKind::object, "an object", path);
        std::array<FieldState, sizeof...(Fields)> states {};
        Failures failures;
        if (m_in.beginObject()) {
            do {
                std::size_t index = 0;
                // The fold compares the key with the fields in turn and adds one to index after
                // each miss, stopping at the first match. For "title" in tab(), "id" and
                // "browserNativeID" miss, so index is 2. When nothing matches, the whole
                // expression is false and the unknown member is skipped.
                if (!((m_in.keyIs(fields.key) || (++index, false)) || ...)) {
                    m_in.skip();
                    // In a do loop this jumps to the condition, so nextMember() still runs and the
                    // walk goes on.
                    continue;
                }
                const auto mark = m_in.mark();
                try {
                    // The fields have different types and cannot be indexed at run time, so a
                    // second fold counts through them and calls read() only for the one at index.
                    std::size_t i = 0;
                    ((i++ == index ? read(fields, path) : void()), ...);
                    // The state follows the latest occurrence of a key: a malformed "id" followed
                    // by a good one ends as present, and check() then ignores the error still
                    // stored for the first.
                    states[index] = FieldState::present;
                } catch (const DecodingError &error) {
                    states[index] = FieldState::failed;
                    remember(failures, index, error);
                    m_in.skipFrom(mark);
                }
            } while (m_in.nextMember());
        }
        // Runs only once the object has been read to its end. The fold goes in listed order, and
        // the first required field that is missing, or field that failed, throws and ends it.
        std::size_t i = 0;
        ((check(fields, i, states[i], failures, path), ++i), ...);
    }

    BrowserTab tab(const Path &path)
    {
        BrowserTab r;
        // The order of this list is the order in which errors are reported: with "title" missing
        // and "url" a number, the missing title is named even if "url" came first in the document.
        // Reordering the list changes the messages. An absent optional field keeps the value a new
        // BrowserTab has.
        object(path, required("id"_L1, r.id, &Decoder::uuid),
            optional("browserNativeID"_L1, r.browserNativeID, &Decoder::string),
            required("title"_L1, r.title, &Decoder::string), required("url"_L1, r.url, &Decoder::string),
            required("domain"_L1, r.domain, &Decoder::string),
            required("role"_L1, r.role, &Decoder::enumeration<TabRole>),
            required("isPinned"_L1, r.isPinned, &Decoder::boolean),
            required("isSleeping"_L1, r.isSleeping, &Decoder::boolean),
            optional("estimatedMemoryMB"_L1, r.estimatedMemoryMB, &Decoder::integer),
            required("lastActiveAt"_L1, r.lastActiveAt, &Decoder::time),
            optional("groupName"_L1, r.groupName, &Decoder::string),
            optional("customIconPath"_L1, r.customIconPath, &Decoder::string),
            optional("postponedUntil"_L1, r.postponedUntil, &Decoder::time),
            optional("lastRestoredAt"_L1, r.lastRestoredAt, &Decoder::time));
        return r;
    }

    FocusPolicy focusPolicy(const Path &path)
    {
        FocusPolicy r;
        // An empty array is a valid value for each of the three lists; a missing or null one
        // fails.
        object(path, required("allowedDomains"_L1, r.allowedDomains, &Decoder::stringList),
            required("blockedDomains"_L1, r.blockedDomains, &Decoder::stringList),
            required("confirmDomains"_L1, r.confirmDomains, &Decoder::stringList),
            required("disableAutoplay"_L1, r.disableAutoplay, &Decoder::boolean),
            optional("dailyLimitMinutes"_L1, r.dailyLimitMinutes, &Decoder::integer));
        return r;
    }

    MemoryPolicy memoryPolicy(const Path &path)
    {
        MemoryPolicy r;
        // Nothing is optional here, so a partial policy fails as a whole instead of being
        // completed from the defaults of MemoryPolicy.
        object(path, required("sleepAfterMinutes"_L1, r.sleepAfterMinutes, &Decoder::integer),
            required("archiveOnExit"_L1, r.archiveOnExit, &Decoder::boolean),
            required("keepCoreActive"_L1, r.keepCoreActive, &Decoder::boolean));
        return r;
    }

    WorkMode mode(const Path &path)
    {
        WorkMode r;
        // Tabs and policies run their own object() calls on the same source. An error inside them
        // arrives here as one failed field, but keeps the deeper path it was thrown with.
        object(path, required("id"_L1, r.id, &Decoder::uuid), required("name"_L1, r.name, &Decoder::string),
            required("symbol"_L1, r.symbol, &Decoder::string), required("shortcut"_L1, r.shortcut, &Decoder::string),
            required("strategy"_L1, r.strategy, &Decoder::enumeration<SwitchingStrategy>),
            required("sessionGoal"_L1, r.sessionGoal, &Decoder::string), required("tabs"_L1, r.tabs, &Decoder::tabs),
            required("focusPolicy"_L1, r.focusPolicy, &Decoder::focusPolicy),
            required("memoryPolicy"_L1, r.memoryPolicy, &Decoder::memoryPolicy),
            required("isArchived"_L1, r.isArchived, &Decoder::boolean),
            required("updatedAt"_L1, r.updatedAt, &Decoder::time),
            optional("accentHex"_L1, r.accentHex, &Decoder::string),
            optional("customIconPath"_L1, r.customIconPath, &Decoder::string),
            optional("parentModeID"_L1, r.parentModeID, &Decoder::uuid));
        return r;
    }

    Snapshot snapshot(const Path &path)
    {
        Snapshot r;
        // Identifiers are checked for their form only; whether modeID or activeTabID names an
        // existing record is not looked at here.
        object(path, required("id"_L1, r.id, &Decoder::uuid), required("modeID"_L1, r.modeID, &Decoder::uuid),
            required("tabs"_L1, r.tabs, &Decoder::tabs), optional("activeTabID"_L1, r.activeTabID, &Decoder::uuid),
            required("createdAt"_L1, r.createdAt, &Decoder::time));
        return r;
    }

    HistoryEvent historyEvent(const Path &path)
    {
        HistoryEvent r;
        // One event with an unknown kind fails the list that holds it, and with it the state being
        // read.
        object(path, required("id"_L1, r.id, &Decoder::uuid),
            required("kind"_L1, r.kind, &Decoder::enumeration<HistoryEventKind>),
            required("title"_L1, r.title, &Decoder::string), required("detail"_L1, r.detail, &Decoder::string),
            required("createdAt"_L1, r.createdAt, &Decoder::time),
            optional("snapshotID"_L1, r.snapshotID, &Decoder::uuid),
            optional("closedTabID"_L1, r.closedTabID, &Decoder::uuid));
        return r;
    }

    AutomationRule automationRule(const Path &path)
    {
        AutomationRule r;
        // The optional conditions are read independently of the trigger: no combination of, say,
        // hour and idleMinutes is refused at this level.
        object(path, required("id"_L1, r.id, &Decoder::uuid), required("title"_L1, r.title, &Decoder::string),
            required("detail"_L1, r.detail, &Decoder::string),
            required("trigger"_L1, r.trigger, &Decoder::enumeration<AutomationTrigger>),
            required("enabled"_L1, r.enabled, &Decoder::boolean),
            required("requiresApproval"_L1, r.requiresApproval, &Decoder::boolean),
            optional("targetModeID"_L1, r.targetModeID, &Decoder::uuid),
            optional("domain"_L1, r.domain, &Decoder::string), optional("hour"_L1, r.hour, &Decoder::integer),
            optional("minute"_L1, r.minute, &Decoder::integer),
            optional("idleMinutes"_L1, r.idleMinutes, &Decoder::integer),
            optional("urlPathContains"_L1, r.urlPathContains, &Decoder::string),
            optional("sourceDomain"_L1, r.sourceDomain, &Decoder::string));
        return r;
    }

    SyncMetadata syncMetadata(const Path &path)
    {
        SyncMetadata r;
        // A revision of -1 fails here, because unsignedInteger() refuses negative numbers instead
        // of wrapping them round.
        object(path, required("revision"_L1, r.revision, &Decoder::unsignedInteger),
            required("modifiedAt"_L1, r.modifiedAt, &Decoder::time),
            required("deviceID"_L1, r.deviceID, &Decoder::string));
        return r;
    }

    // Each day's map is a flat array alternating identifier text and seconds, because its keys
    // are identifiers rather than texts. Days fail in the order of their keys, as they are held.
    ModeUsageByDay modeUsage(const Path &path)
    {
        expect(JsonKind::object, "an object", path);
        // Keyed as written, as the JSON layer orders and de-duplicates them.
        QMap<QString, Day> days;
        if (m_in.beginObject()) {
            do {
                const QString name = m_in.memberName();
                // insert() replaces an earlier entry, so a day given twice keeps its last map, and
                // an error in the first one disappears with it. This works because day() stores
                // its DecodingError instead of throwing it.
                days.insert(m_in.key(), day(path.entry(name), name));
            } while (m_in.nextMember());
        }
        ModeUsageByDay result;
        // The map is walked in key order: if both "2025-03-02" and "2025-03-01" are wrong, the
        // error of "2025-03-01" is thrown, even when it came second in the document.
        for (const Day &day : std::as_const(days)) {
            if (day.failure)
                throw *day.failure;
            result.insert(day.name, day.usage);
        }
        return result;
    }

    PersistedState state(const Path &path)
    {
        PersistedState r;
        // The version is only read as an integer here and not compared with a known one. The three
        // optional fields at the end may be absent without failing the library. A list field names
        // its element reader as a template argument, so list() fits the same member pointer form
        // as a plain value.
        object(path, required("schemaVersion"_L1, r.schemaVersion, &Decoder::integer),
            required("modes"_L1, r.modes, &Decoder::list<WorkMode, &Decoder::mode>),
            required("activeModeID"_L1, r.activeModeID, &Decoder::uuid), required("inbox"_L1, r.inbox, &Decoder::tabs),
            required("history"_L1, r.history, &Decoder::list<HistoryEvent, &Decoder::historyEvent>),
            required("snapshots"_L1, r.snapshots, &Decoder::list<Snapshot, &Decoder::snapshot>),
            required("automations"_L1, r.automations, &Decoder::list<AutomationRule, &Decoder::automationRule>),
            required("selectedBrowser"_L1, r.selectedBrowser, &Decoder::enumeration<BrowserKind>),
            optional("recentlyClosedTabs"_L1, r.recentlyClosedTabs, &Decoder::tabs),
            optional("modeUsageByDay"_L1, r.modeUsageByDay, &Decoder::modeUsage),
            optional("syncMetadata"_L1, r.syncMetadata, &Decoder::syncMetadata));
        return r;
    }

    BrowserConnection connection(const Path &path)
    {
        BrowserConnection r;
        object(path, required("kind"_L1, r.kind, &Decoder::enumeration<BrowserKind>),
            required("isInstalled"_L1, r.isInstalled, &Decoder::boolean),
            required("isSelected"_L1, r.isSelected, &Decoder::boolean),
            required("extensionConnected"_L1, r.extensionConnected, &Decoder::boolean),
            required("nativeHostConnected"_L1, r.nativeHostConnected, &Decoder::boolean),
            optional("version"_L1, r.version, &Decoder::string));
        return r;
    }

private:
    // missing has to stay first: object() value-initialises its array of states, which makes zero
    // the starting state of a field.
    enum class FieldState : unsigned char { missing, present, failed };
    using Failures = std::vector<std::pair<std::size_t, DecodingError>>;

    // Holds the outcome of one day until all days are known. While failure is set, usage may be
    // partly filled and must not be used.
    struct Day {
        QString name;
        QMap<QUuid, double> usage;
        std::optional<DecodingError> failure;
    };

    template<bool Required, typename T, typename Read>
    void read(const Field<Required, T, Read> &field, const Path &parent)
    {
        const Path path = parent.field(field.key);
        // Null is settled here, before the field's own reader, so none of the readers has to deal
        // with it for a field.
        if (m_in.kind() == JsonKind::null) {
            if (Required)
                fail(path, u"null in a required field"_s);
            m_in.skip();
            // Assigned even though the target usually is still empty: after "groupName" with a
            // text and then again with null, the earlier text has to go.
            field.target = T();
            return;
        }
        field.target = std::invoke(field.read, *this, path);
    }

    template<bool Required, typename T, typename Read>
    static void check(const Field<Required, T, Read> &field, std::size_t index, FieldState state,
        const Failures &failures, const Path &parent)
    {
        // An optional field that is missing passes both tests, and its target is left untouched.
        if (Required && state == FieldState::missing)
            fail(parent.field(field.key), u"missing required key"_s);
        if (state != FieldState::failed)
            return;
        // The state says that the field failed, and remember() has stored an error under the same
        // index, so the search finds one.
        for (const auto &[failed, error] : failures) {
            if (failed == index)
                throw error;
        }
    }

    // A key given twice counts by its last value, as the JSON layer keeps only that one; so one
    // error a field is kept, however often a hostile document repeats it.
    static void remember(Failures &failures, std::size_t index, const DecodingError &error)
    {
        // A linear search is enough, as the list never grows beyond one entry per field of the
        // record.
        for (auto &[failed, kept] : failures) {
            if (failed == index) {
                kept = error;
                return;
            }
        }
        failures.emplace_back(index, error);
    }

    Day day(const Path &path, const QString &name)
    {
        Day result;
        result.name = name;
        const auto mark = m_in.mark();
        try {
            // Lives outside the lambda because an identifier read at an even index has to last
            // until the number after it. For [A, 60, B, 30.5], index 0 sets A, index 1 stores 60
            // under A, index 2 sets B and index 3 stores 30.5. A repeated identifier keeps its
            // last number.
            QUuid id;
            pairs(path, u"expected identifier and seconds in pairs, found an odd number of elements"_s,
                [&](qsizetype index, const Path &at) {
                    if (index % 2 == 0)
                        id = uuid(at);
                    else
                        result.usage.insert(id, number(at));
                });
        } catch (const DecodingError &error) {
            result.failure = error;
            // The error may come before the array is entered, for a wrong type, or after its last
            // element, for an odd count. Going by the mark leaves the source behind the value in
            // both cases, so modeUsage() can move to the next day.
            m_in.skipFrom(mark);
        }
        return result;
    }

    // Neither the source nor the options are owned, so both must outlive the decoder. Nested
    // readers advance this same source, which is why they need no position of their own.
    Source &m_in;
    const CodecOptions &m_options;
};

} // namespace Quorvel::Codec
