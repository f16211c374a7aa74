/*
 * Turns model records into a sequence of calls on a writer given as a template parameter. A record
 * method holds a compile-time tuple of Member entries and hands it to object(), which visits the
 * entries in sorted key order, emits a key and then invokes the entry's write function on the
 * member. That function may be another record or list method, so nested JSON follows nested calls.
 * The writer relies on this order of calls: a key before its value, element() before an array
 * item, and begin and end calls in pairs. The encoder itself keeps no state between calls beyond
 * its two references.
 */
#pragma once

// Writes the records to either JSON writer (JsonByteWriter for the library's bytes, JsonTreeWriter
// for the QJsonObject other messages carry), so each record's fields are listed once, in the shape
// of Decoder's lists. Private to the codecs of records, as Decoder is.

#include "model/Enums.h"
#include "model/ModelCodec.h"
#include "model/codec/Calendar.h"
#include "model/codec/JsonNumbers.h"

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <tuple>
#include <utility>

namespace Quorvel::Codec {

using namespace Qt::StringLiterals;

// One field of a record for writing: its key, the member that holds it and how it is written (a
// member of Encoder, or a function given the encoder and the value).
template<bool Required, typename Record, typename T, typename Write> struct Member {
    // A view that owns nothing, so the characters must outlive the entry; the lists below pass
    // string literals.
    QLatin1StringView key;
    T Record::*member;
    Write write;
};

// The flag true makes member() write the field without looking at its content, so an empty
// required list still appears as a key with an empty array.
template<typename Record, typename T, typename Write>
constexpr Member<true, Record, T, Write> required(QLatin1StringView key, T Record::*member, Write write)
{
    return { key, member, write };
}

// An optional field is left out while it is empty: an unset std::optional, an empty list or map.
template<typename Record, typename T, typename Write>
constexpr Member<false, Record, T, Write> optional(QLatin1StringView key, T Record::*member, Write write)
{
    // T is the type as declared in the record, std::optional included, while the write function
    // takes the value inside; present() and content() bridge the two in member().
    return { key, member, write };
}

// The order in which a record's fields are written: that of their keys as the JSON layer sorts
// them, which the byte writer must follow to say what the layer says. Worked out while compiling,
// so the fields can be listed as the decoder lists them at no cost.
constexpr bool keyBefore(QLatin1StringView a, QLatin1StringView b)
{
    // Bytes are compared as unsigned, since plain char may be signed and would then put bytes from
    // 0x80 up before ASCII. Capitals sort before small letters: "modeUsageByDay" comes before
    // "modes" because 'U' is 0x55 and 's' is 0x73.
    for (qsizetype i = 0; i < a.size() && i < b.size(); ++i) {
        if (a.data()[i] != b.data()[i])
            return static_cast<unsigned char>(a.data()[i]) < static_cast<unsigned char>(b.data()[i]);
    }
    // With one key a prefix of the other, the shorter goes first: "id" (2) before "idleMinutes"
    // (11). Equal keys give false both ways, which keysDistinct relies on.
    return a.size() < b.size();
}

// The tuple's entries differ in type and cannot be indexed in a loop, so their keys are unpacked
// into an array that can.
template<typename Fields, std::size_t... I>
constexpr std::array<QLatin1StringView, sizeof...(I)> keysOf(const Fields &fields, std::index_sequence<I...>)
{
    return { std::get<I>(fields).key... };
}

// Returns tuple positions rather than keys: order[0] is the position of the field to write first.
// The five fields of focusPolicy give {0, 1, 2, 4, 3}, because "dailyLimitMinutes", listed last,
// sorts before "disableAutoplay".
template<typename Fields> constexpr auto keyOrder(const Fields &fields)
{
    constexpr std::size_t count = std::tuple_size_v<Fields>;
    const std::array<QLatin1StringView, count> keys = keysOf(fields, std::make_index_sequence<count>());
    std::array<std::size_t, count> order {};
    for (std::size_t i = 0; i < count; ++i)
        order[i] = i;
    // An insertion sort on the positions; the keys stay in place and are reached through order.
    // Its quadratic cost falls on the compiler, since members() evaluates it as a constant.
    for (std::size_t i = 1; i < count; ++i) {
        for (std::size_t j = i; j > 0 && keyBefore(keys[order[j]], keys[order[j - 1]]); --j)
            std::swap(order[j], order[j - 1]);
    }
    return order;
}

// Sorting brings equal keys together, so checking neighbours is enough. A neighbour that is not
// strictly before the next one must equal it. Lists of no or one field pass.
template<typename Fields> constexpr bool keysDistinct(const Fields &fields)
{
    constexpr std::size_t count = std::tuple_size_v<Fields>;
    const std::array<QLatin1StringView, count> keys = keysOf(fields, std::make_index_sequence<count>());
    const std::array<std::size_t, count> order = keyOrder(fields);
    for (std::size_t i = 1; i < count; ++i) {
        if (!keyBefore(keys[order[i - 1]], keys[order[i]]))
            return false;
    }
    return true;
}

template<typename Out> class Encoder {
public:
    // Both arguments are kept by reference, so the writer and the options must outlive the
    // encoder; a temporary CodecOptions would dangle after the constructor.
    Encoder(Out &out, const CodecOptions &options)
        : m_out(out)
        , m_options(options)
    {
    }

    // ---- values

    void string(const QString &value) { m_out.string(value); }
    void boolean(const bool &value) { m_out.boolean(value); }
    void integer(const qint64 &value) { m_out.integer(value); }
    // An unsigned revision can lie beyond the qint64 range that integer() takes, so it passes
    // through checkedRevision before the writer gets it.
    void revision(const quint64 &value) { m_out.integer(checkedRevision(value)); }
    void uuid(const QUuid &value) { m_out.uuid(value); }

    void time(const QDateTime &value)
    {
        // The difference is taken before the conversion to double, and dividing by 1000.0 keeps
        // the fraction: a time 1500 ms after the reference date is written as 1.5. Any other
        // encoding goes out through timeText.
        if (m_options.timeEncoding == TimeEncoding::secondsSinceReferenceDate)
            m_out.number(double(writableMSecs(value) - referenceDateMSecs) / 1000.0);
        else
            m_out.timeText(value);
    }

    // Field lists must name E, as in enumeration<TabRole>, because a pointer to the bare template
    // gives required() nothing to deduce its type from.
    template<typename E> void enumeration(const E &value) { m_out.string(enumText(value)); }

    // The item writer is a template argument rather than a parameter, so list<WorkMode,
    // &Encoder::mode> is itself a member function that a field list can point to. An empty list
    // still writes the array's begin and end.
    template<typename T, auto Write> void list(const QList<T> &items)
    {
        m_out.beginArray();
        for (const T &item : items) {
            m_out.element();
            std::invoke(Write, *this, item);
        }
        m_out.endArray();
    }

    void stringList(const QStringList &value) { list<QString, &Encoder::string>(value); }
    // Shared by modes, snapshots and the state's own tab lists, so a change to tab() changes all
    // of these places at once.
    void tabs(const QList<BrowserTab> &value) { list<BrowserTab, &Encoder::tab>(value); }

    // ---- records

    template<const auto &Fields, typename Record> void object(const Record &record)
    {
        using FieldList = std::remove_cvref_t<decltype(Fields)>;
        // Fields is bound by reference as a template argument, so its value is known here and a
        // repeated key stops the build. The same binding is why each record's tuple must be static
        // constexpr: a local without static storage cannot be such an argument.
        static_assert(keysDistinct(Fields), "a record lists a key twice");
        m_out.beginObject();
        members<Fields>(record, std::make_index_sequence<std::tuple_size_v<FieldList>>());
        m_out.endObject();
    }

    // The listing order has no effect on the output: "browserNativeID" comes first when present,
    // else "customIconPath", and with both absent "domain". A new field can therefore be added at
    // any place in the list.
    void tab(const BrowserTab &r)
    {
        static constexpr auto fields = std::tuple(required("id"_L1, &BrowserTab::id, &Encoder::uuid),
            optional("browserNativeID"_L1, &BrowserTab::browserNativeID, &Encoder::string),
            required("title"_L1, &BrowserTab::title, &Encoder::string),
            required("url"_L1, &BrowserTab::url, &Encoder::string),
            required("domain"_L1, &BrowserTab::domain, &Encoder::string),
            required("role"_L1, &BrowserTab::role, &Encoder::enumeration<TabRole>),
            required("isPinned"_L1, &BrowserTab::isPinned, &Encoder::boolean),
            required("isSleeping"_L1, &BrowserTab::isSleeping, &Encoder::boolean),
            optional("estimatedMemoryMB"_L1, &BrowserTab::estimatedMemoryMB, &Encoder::integer),
            required("lastActiveAt"_L1, &BrowserTab::lastActiveAt, &Encoder::time),
            optional("groupName"_L1, &BrowserTab::groupName, &Encoder::string),
            optional("customIconPath"_L1, &BrowserTab::customIconPath, &Encoder::string),
            optional("postponedUntil"_L1, &BrowserTab::postponedUntil, &Encoder::time),
            optional("lastRestoredAt"_L1, &BrowserTab::lastRestoredAt, &Encoder::time));
        object<fields>(r);
    }

    // The three domain lists are required, so an empty one is written as an empty array. A daily
    // limit of 0 is a set value and is written too; only an unset limit drops the key.
    void focusPolicy(const FocusPolicy &r)
    {
        static constexpr auto fields
            = std::tuple(required("allowedDomains"_L1, &FocusPolicy::allowedDomains, &Encoder::stringList),
                required("blockedDomains"_L1, &FocusPolicy::blockedDomains, &Encoder::stringList),
                required("confirmDomains"_L1, &FocusPolicy::confirmDomains, &Encoder::stringList),
                required("disableAutoplay"_L1, &FocusPolicy::disableAutoplay, &Encoder::boolean),
                optional("dailyLimitMinutes"_L1, &FocusPolicy::dailyLimitMinutes, &Encoder::integer));
        object<fields>(r);
    }

    // With no optional field, the object has the same three keys for any policy.
    void memoryPolicy(const MemoryPolicy &r)
    {
        static constexpr auto fields
            = std::tuple(required("sleepAfterMinutes"_L1, &MemoryPolicy::sleepAfterMinutes, &Encoder::integer),
                required("archiveOnExit"_L1, &MemoryPolicy::archiveOnExit, &Encoder::boolean),
                required("keepCoreActive"_L1, &MemoryPolicy::keepCoreActive, &Encoder::boolean));
        object<fields>(r);
    }

    // The tabs and both policies are written as nested values by the methods named in their
    // entries, between this object's begin and end.
    void mode(const WorkMode &r)
    {
        static constexpr auto fields = std::tuple(required("id"_L1, &WorkMode::id, &Encoder::uuid),
            required("name"_L1, &WorkMode::name, &Encoder::string),
            required("symbol"_L1, &WorkMode::symbol, &Encoder::string),
            required("shortcut"_L1, &WorkMode::shortcut, &Encoder::string),
            required("strategy"_L1, &WorkMode::strategy, &Encoder::enumeration<SwitchingStrategy>),
            required("sessionGoal"_L1, &WorkMode::sessionGoal, &Encoder::string),
            required("tabs"_L1, &WorkMode::tabs, &Encoder::tabs),
            required("focusPolicy"_L1, &WorkMode::focusPolicy, &Encoder::focusPolicy),
            required("memoryPolicy"_L1, &WorkMode::memoryPolicy, &Encoder::memoryPolicy),
            required("isArchived"_L1, &WorkMode::isArchived, &Encoder::boolean),
            required("updatedAt"_L1, &WorkMode::updatedAt, &Encoder::time),
            optional("accentHex"_L1, &WorkMode::accentHex, &Encoder::string),
            optional("customIconPath"_L1, &WorkMode::customIconPath, &Encoder::string),
            optional("parentModeID"_L1, &WorkMode::parentModeID, &Encoder::uuid));
        object<fields>(r);
    }

    // A snapshot without an active tab has no "activeTabID" key at all, rather than a null.
    void snapshot(const Snapshot &r)
    {
        static constexpr auto fields = std::tuple(required("id"_L1, &Snapshot::id, &Encoder::uuid),
            required("modeID"_L1, &Snapshot::modeID, &Encoder::uuid),
            required("tabs"_L1, &Snapshot::tabs, &Encoder::tabs),
            optional("activeTabID"_L1, &Snapshot::activeTabID, &Encoder::uuid),
            required("createdAt"_L1, &Snapshot::createdAt, &Encoder::time));
        object<fields>(r);
    }

    // The two optional identifiers are tested separately and without regard to kind, so an event
    // may carry both, one or neither.
    void historyEvent(const HistoryEvent &r)
    {
        static constexpr auto fields = std::tuple(required("id"_L1, &HistoryEvent::id, &Encoder::uuid),
            required("kind"_L1, &HistoryEvent::kind, &Encoder::enumeration<HistoryEventKind>),
            required("title"_L1, &HistoryEvent::title, &Encoder::string),
            required("detail"_L1, &HistoryEvent::detail, &Encoder::string),
            required("createdAt"_L1, &HistoryEvent::createdAt, &Encoder::time),
            optional("snapshotID"_L1, &HistoryEvent::snapshotID, &Encoder::uuid),
            optional("closedTabID"_L1, &HistoryEvent::closedTabID, &Encoder::uuid));
        object<fields>(r);
    }

    // Each optional field depends on its own value alone; the trigger does not decide which are
    // written. An hour or minute of 0 counts as set, so a rule for midnight keeps both keys.
    void automationRule(const AutomationRule &r)
    {
        static constexpr auto fields = std::tuple(required("id"_L1, &AutomationRule::id, &Encoder::uuid),
            required("title"_L1, &AutomationRule::title, &Encoder::string),
            required("detail"_L1, &AutomationRule::detail, &Encoder::string),
            required("trigger"_L1, &AutomationRule::trigger, &Encoder::enumeration<AutomationTrigger>),
            required("enabled"_L1, &AutomationRule::enabled, &Encoder::boolean),
            required("requiresApproval"_L1, &AutomationRule::requiresApproval, &Encoder::boolean),
            optional("targetModeID"_L1, &AutomationRule::targetModeID, &Encoder::uuid),
            optional("domain"_L1, &AutomationRule::domain, &Encoder::string),
            optional("hour"_L1, &AutomationRule::hour, &Encoder::integer),
            optional("minute"_L1, &AutomationRule::minute, &Encoder::integer),
            optional("idleMinutes"_L1, &AutomationRule::idleMinutes, &Encoder::integer),
            optional("urlPathContains"_L1, &AutomationRule::urlPathContains, &Encoder::string),
            optional("sourceDomain"_L1, &AutomationRule::sourceDomain, &Encoder::string));
        object<fields>(r);
    }

    // The revision goes through Encoder::revision, not integer, so that its range check applies.
    void syncMetadata(const SyncMetadata &r)
    {
        static constexpr auto fields = std::tuple(required("revision"_L1, &SyncMetadata::revision, &Encoder::revision),
            required("modifiedAt"_L1, &SyncMetadata::modifiedAt, &Encoder::time),
            required("deviceID"_L1, &SyncMetadata::deviceID, &Encoder::string));
        object<fields>(r);
    }

    // Each day's map is a flat array alternating identifier text and seconds, because its keys
    // are identifiers rather than texts.
    void modeUsage(const ModeUsageByDay &days)
    {
        // The keys are data from the map rather than names from a field list, so they go out
        // through keyText and in the map's own iteration order; keyOrder plays no part here.
        m_out.beginObject();
        for (auto day = days.constBegin(); day != days.constEnd(); ++day) {
            m_out.keyText(day.key());
            m_out.beginArray();
            // Identifier and seconds are separate array items, each needing its own element()
            // call: two modes in a day give an array of four items. A day without usage gives an
            // empty array.
            for (auto usage = day->constBegin(); usage != day->constEnd(); ++usage) {
                m_out.element();
                uuid(usage.key());
                m_out.element();
                m_out.number(usage.value());
            }
            m_out.endArray();
        }
        m_out.endObject();
    }

    // The root record, from which the other stored records are reached. Since keys are sorted,
    // "schemaVersion" is not written first: "activeModeID" and "automations" precede it, so a
    // reader cannot count on meeting the version before the data.
    void state(const PersistedState &r)
    {
        static constexpr auto fields
            = std::tuple(required("schemaVersion"_L1, &PersistedState::schemaVersion, &Encoder::integer),
                required("modes"_L1, &PersistedState::modes, &Encoder::list<WorkMode, &Encoder::mode>),
                required("activeModeID"_L1, &PersistedState::activeModeID, &Encoder::uuid),
                required("inbox"_L1, &PersistedState::inbox, &Encoder::tabs),
                required("history"_L1, &PersistedState::history, &Encoder::list<HistoryEvent, &Encoder::historyEvent>),
                required("snapshots"_L1, &PersistedState::snapshots, &Encoder::list<Snapshot, &Encoder::snapshot>),
                required("automations"_L1, &PersistedState::automations,
                    &Encoder::list<AutomationRule, &Encoder::automationRule>),
                required("selectedBrowser"_L1, &PersistedState::selectedBrowser, &Encoder::enumeration<BrowserKind>),
                optional("recentlyClosedTabs"_L1, &PersistedState::recentlyClosedTabs, &Encoder::tabs),
                optional("modeUsageByDay"_L1, &PersistedState::modeUsageByDay, &Encoder::modeUsage),
                optional("syncMetadata"_L1, &PersistedState::syncMetadata, &Encoder::syncMetadata));
        object<fields>(r);
    }

    // The flags are written as they stand, with no check of one against another; only "version"
    // can be absent.
    void connection(const BrowserConnection &r)
    {
        static constexpr auto fields
            = std::tuple(required("kind"_L1, &BrowserConnection::kind, &Encoder::enumeration<BrowserKind>),
                required("isInstalled"_L1, &BrowserConnection::isInstalled, &Encoder::boolean),
                required("isSelected"_L1, &BrowserConnection::isSelected, &Encoder::boolean),
                required("extensionConnected"_L1, &BrowserConnection::extensionConnected, &Encoder::boolean),
                required("nativeHostConnected"_L1, &BrowserConnection::nativeHostConnected, &Encoder::boolean),
                optional("version"_L1, &BrowserConnection::version, &Encoder::string));
        object<fields>(r);
    }

private:
    template<const auto &Fields, typename Record, std::size_t... I>
    void members(const Record &record, std::index_sequence<I...>)
    {
        // Must be a constant, because order[I] serves as the template argument of std::get.
        static constexpr auto order = keyOrder(Fields);
        (member(std::get<order[I]>(Fields), record), ...);
    }

    template<bool Required, typename Record, typename T, typename Write>
    void member(const Member<Required, Record, T, Write> &field, const Record &record)
    {
        const T &value = record.*field.member;
        // The test is made at compile time so that present() is not instantiated for required
        // types such as bool, which have no isEmpty().
        if constexpr (Required) {
            m_out.key(field.key);
            std::invoke(field.write, *this, value);
        } else if (present(value)) {
            // The key is written only once a value is known to follow, as a key alone would leave
            // the object malformed.
            m_out.key(field.key);
            std::invoke(field.write, *this, content(value));
        }
    }

    // Being more specialised, this overload wins for std::optional. Only has_value() counts, so an
    // optional holding an empty string is present and is written as an empty text.
    template<typename T> static bool present(const std::optional<T> &value) { return value.has_value(); }
    template<typename T> static bool present(const T &container) { return !container.isEmpty(); }
    // Valid only after present() has returned true, since dereferencing an empty optional is
    // undefined.
    template<typename T> static const T &content(const std::optional<T> &value) { return *value; }
    template<typename T> static const T &content(const T &container) { return container; }

    Out &m_out;
    const CodecOptions &m_options;
};

} // namespace Quorvel::Codec
