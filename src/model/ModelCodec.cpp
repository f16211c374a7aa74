#include "model/ModelCodec.h"

#include "model/Enums.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QVarLengthArray>
#include <QVariant>

#include <cmath>
#include <limits>

namespace Quorvel {

using namespace Qt::StringLiterals;

DecodingError::DecodingError(const QString &path, const QString &reason)
    : std::runtime_error((path.isEmpty() ? reason : path + u": "_s + reason).toStdString())
    , m_path(path)
    , m_reason(reason)
{
}

QString DecodingError::description() const
{
    const QString where = m_path.isEmpty() ? m_reason : m_path + u": "_s + m_reason;
    return u"Не удалось прочитать данные: "_s + where;
}

EncodingError::EncodingError(const QString &reason)
    : std::runtime_error(reason.toStdString())
    , m_reason(reason)
{
}

QString EncodingError::description() const
{
    return u"Не удалось записать данные: "_s + m_reason;
}

namespace {

// ---- Calendar arithmetic ---------------------------------------------------------------------
// Proleptic Gregorian days relative to 1970-01-01, valid for every year the codec writes. Done by
// hand so that the hot path never builds a QDate or consults a time zone.

constexpr qint64 floorDiv(qint64 a, qint64 b)
{
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

constexpr qint64 daysFromCivil(qint64 y, unsigned m, unsigned d)
{
    y -= m <= 2 ? 1 : 0;
    const qint64 era = floorDiv(y, 400);
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + qint64(doe) - 719468;
}

struct CivilDate {
    qint64 year;
    unsigned month;
    unsigned day;
};

constexpr CivilDate civilFromDays(qint64 z)
{
    z += 719468;
    const qint64 era = floorDiv(z, 146097);
    const unsigned doe = unsigned(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    return { qint64(yoe) + era * 400 + (m <= 2 ? 1 : 0), m, d };
}

constexpr bool isLeapYear(qint64 y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

constexpr unsigned daysInMonth(qint64 y, unsigned m)
{
    constexpr unsigned lengths[] = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    return m == 2 && isLeapYear(y) ? 29 : lengths[m - 1];
}

// Times the codec accepts and writes: the years 0001 to 9999, the range four-digit years can say.
constexpr qint64 earliestSecond = daysFromCivil(1, 1, 1) * 86400;
constexpr qint64 latestSecond = daysFromCivil(9999, 12, 31) * 86400 + 86399;
constexpr qint64 referenceDateMSecs = 978307200000; // 2001-01-01T00:00:00Z

static_assert(daysFromCivil(1970, 1, 1) == 0);
static_assert(daysFromCivil(2001, 1, 1) * 86400000 == referenceDateMSecs);
static_assert(civilFromDays(daysFromCivil(1, 1, 1)).year == 1);

QDateTime utcFromMSecs(qint64 msecs)
{
    return QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC);
}

// The instant of a valid time inside the written range, or EncodingError.
qint64 writableMSecs(const QDateTime &time)
{
    if (!time.isValid())
        throw EncodingError(u"an invalid time cannot be written"_s);
    const qint64 msecs = time.toMSecsSinceEpoch();
    const qint64 seconds = floorDiv(msecs, 1000);
    if (seconds < earliestSecond || seconds > latestSecond)
        throw EncodingError(u"time outside the years 0001 to 9999: "_s + QString::number(msecs) + u" ms"_s);
    return msecs;
}

// ---- Field paths ------------------------------------------------------------------------------
// A path is a chain of stack frames; it is turned into text only when something fails, so
// decoding a valid document pays nothing for it.

struct Path {
    const Path *parent = nullptr;
    QLatin1StringView key;
    QStringView mapKey;
    qsizetype index = -1;

    Path field(QLatin1StringView name) const { return Path { this, name, {}, -1 }; }
    Path element(qsizetype i) const { return Path { this, {}, {}, i }; }
    Path entry(QStringView name) const { return Path { this, {}, name, -1 }; }

    QString text() const
    {
        QVarLengthArray<const Path *, 16> chain;
        for (const Path *p = this; p; p = p->parent)
            chain.append(p);
        QString result;
        for (auto it = chain.crbegin(); it != chain.crend(); ++it) {
            const Path *p = *it;
            if (p->index >= 0) {
                result += u'[' + QString::number(p->index) + u']';
            } else if (!p->key.isEmpty() || !p->mapKey.isNull()) {
                if (!result.isEmpty())
                    result += u'.';
                if (!p->key.isEmpty())
                    result += p->key;
                else
                    result += p->mapKey;
            }
        }
        return result;
    }
};

[[noreturn]] void fail(const Path &path, const QString &reason)
{
    throw DecodingError(path.text(), reason);
}

QString kindName(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Null:
        return u"null"_s;
    case QJsonValue::Bool:
        return u"a boolean"_s;
    case QJsonValue::Double:
        return u"a number"_s;
    case QJsonValue::String:
        return u"a string"_s;
    case QJsonValue::Array:
        return u"an array"_s;
    case QJsonValue::Object:
        return u"an object"_s;
    case QJsonValue::Undefined:
        break;
    }
    return u"nothing"_s;
}

[[noreturn]] void wrongType(const Path &path, const char *expected, const QJsonValue &found)
{
    fail(path, u"expected "_s + QLatin1StringView(expected) + u", found "_s + kindName(found));
}

constexpr double exactDoubleLimit = 9007199254740992.0; // 2^53: every integer up to it is exact

// True when the JSON layer holds the number as a 64-bit integer (it does so for every integral
// number that fits); a number it holds as a double beyond 2^53 may already have been rounded.
bool heldAsInteger(const QJsonValue &value)
{
    return value.toVariant().typeId() == QMetaType::LongLong;
}

// ---- Decoding ---------------------------------------------------------------------------------

class Decoder {
public:
    explicit Decoder(const CodecOptions &options)
        : m_options(options)
    {
    }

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

    template<typename Read>
    auto optional(const QJsonObject &object, const Path &parent, QLatin1StringView key, Read read) const
        -> std::optional<decltype((this->*read)(QJsonValue(), Path()))>
    {
        const QJsonValue value = object.value(key);
        if (value.isUndefined() || value.isNull())
            return std::nullopt;
        return (this->*read)(value, parent.field(key));
    }

    QJsonObject object(const QJsonValue &value, const Path &path) const
    {
        if (!value.isObject())
            wrongType(path, "an object", value);
        return value.toObject();
    }

    QJsonArray array(const QJsonValue &value, const Path &path) const
    {
        if (!value.isArray())
            wrongType(path, "an array", value);
        return value.toArray();
    }

    QString string(const QJsonValue &value, const Path &path) const
    {
        if (!value.isString())
            wrongType(path, "a string", value);
        return value.toString();
    }

    bool boolean(const QJsonValue &value, const Path &path) const
    {
        if (!value.isBool())
            wrongType(path, "a boolean", value);
        return value.toBool();
    }

    double number(const QJsonValue &value, const Path &path) const
    {
        if (!value.isDouble())
            wrongType(path, "a number", value);
        return value.toDouble();
    }

    qint64 integer(const QJsonValue &value, const Path &path) const
    {
        if (!value.isDouble())
            wrongType(path, "an integer", value);
        const double d = value.toDouble();
        if (std::fabs(d) < exactDoubleLimit) {
            if (d != std::trunc(d))
                fail(path, u"expected an integer, found a fractional number"_s);
            return qint64(d);
        }
        if (heldAsInteger(value))
            return value.toInteger();
        if (std::fabs(d) == exactDoubleLimit)
            return qint64(d);
        if (d != std::trunc(d))
            fail(path, u"expected an integer, found a fractional number"_s);
        fail(path, u"integer beyond the range that is held exactly"_s);
    }

    quint64 unsignedInteger(const QJsonValue &value, const Path &path) const
    {
        if (!value.isDouble())
            wrongType(path, "an unsigned integer", value);
        const qint64 result = integer(value, path);
        if (result < 0)
            fail(path, u"expected an unsigned integer, found a negative number"_s);
        return quint64(result);
    }

    QUuid uuid(const QJsonValue &value, const Path &path) const
    {
        if (!value.isString())
            wrongType(path, "an identifier string", value);
        const QString text = value.toString();
        const std::optional<QUuid> id = parseUuid(text);
        if (!id)
            fail(path, u"malformed identifier \""_s + text + u'"');
        return *id;
    }

    QDateTime time(const QJsonValue &value, const Path &path) const
    {
        if (m_options.timeEncoding == TimeEncoding::secondsSinceReferenceDate) {
            if (!value.isDouble())
                wrongType(path, "a number of seconds", value);
            const double seconds = value.toDouble();
            constexpr double earliest = double(earliestSecond * 1000 - referenceDateMSecs) / 1000.0;
            constexpr double latest = double(latestSecond * 1000 + 999 - referenceDateMSecs) / 1000.0;
            if (!(seconds >= earliest && seconds <= latest))
                fail(path, u"time outside the years 0001 to 9999"_s);
            return utcFromMSecs(std::llround(seconds * 1000.0) + referenceDateMSecs);
        }
        if (!value.isString())
            wrongType(path, "a time string", value);
        const QString text = value.toString();
        std::optional<QDateTime> parsed = parseTime(text);
        if (!parsed)
            fail(path, u"malformed time \""_s + text + u"\" (expected e.g. 2025-03-01T09:30:00Z)"_s);
        return *std::move(parsed);
    }

    template<typename E> E enumeration(const QJsonValue &value, const Path &path) const
    {
        if (!value.isString())
            wrongType(path, "a string", value);
        const QString text = value.toString();
        const std::optional<E> result = enumFromText<E>(text);
        if (!result)
            fail(path, u"unknown value \""_s + text + u'"');
        return *result;
    }

    QStringList stringList(const QJsonValue &value, const Path &path) const
    {
        const QJsonArray items = array(value, path);
        QStringList result;
        result.reserve(items.size());
        for (qsizetype i = 0; i < items.size(); ++i)
            result.append(string(items.at(i), path.element(i)));
        return result;
    }

    template<typename T, T (Decoder::*Read)(const QJsonValue &, const Path &) const>
    QList<T> list(const QJsonValue &value, const Path &path) const
    {
        const QJsonArray items = array(value, path);
        QList<T> result;
        result.reserve(items.size());
        for (qsizetype i = 0; i < items.size(); ++i)
            result.append((this->*Read)(items.at(i), path.element(i)));
        return result;
    }

    QList<BrowserTab> tabs(const QJsonValue &value, const Path &path) const
    {
        return list<BrowserTab, &Decoder::tab>(value, path);
    }

    BrowserTab tab(const QJsonValue &value, const Path &path) const
    {
        const QJsonObject o = object(value, path);
        BrowserTab r;
        r.id = required(o, path, "id"_L1, &Decoder::uuid);
        r.browserNativeID = optional(o, path, "browserNativeID"_L1, &Decoder::string);
        r.title = required(o, path, "title"_L1, &Decoder::string);
        r.url = required(o, path, "url"_L1, &Decoder::string);
        r.domain = required(o, path, "domain"_L1, &Decoder::string);
        r.role = required(o, path, "role"_L1, &Decoder::enumeration<TabRole>);
        r.isPinned = required(o, path, "isPinned"_L1, &Decoder::boolean);
        r.isSleeping = required(o, path, "isSleeping"_L1, &Decoder::boolean);
        r.estimatedMemoryMB = optional(o, path, "estimatedMemoryMB"_L1, &Decoder::integer);
        r.lastActiveAt = required(o, path, "lastActiveAt"_L1, &Decoder::time);
        r.groupName = optional(o, path, "groupName"_L1, &Decoder::string);
        r.customIconPath = optional(o, path, "customIconPath"_L1, &Decoder::string);
        r.postponedUntil = optional(o, path, "postponedUntil"_L1, &Decoder::time);
        r.lastRestoredAt = optional(o, path, "lastRestoredAt"_L1, &Decoder::time);
        return r;
    }

    FocusPolicy focusPolicy(const QJsonValue &value, const Path &path) const
    {
        const QJsonObject o = object(value, path);
        FocusPolicy r;
        r.allowedDomains = required(o, path, "allowedDomains"_L1, &Decoder::stringList);
        r.blockedDomains = required(o, path, "blockedDomains"_L1, &Decoder::stringList);
        r.confirmDomains = required(o, path, "confirmDomains"_L1, &Decoder::stringList);
        r.disableAutoplay = required(o, path, "disableAutoplay"_L1, &Decoder::boolean);
        r.dailyLimitMinutes = optional(o, path, "dailyLimitMinutes"_L1, &Decoder::integer);
        return r;
    }

    MemoryPolicy memoryPolicy(const QJsonValue &value, const Path &path) const
    {
        const QJsonObject o = object(value, path);
        MemoryPolicy r;
        r.sleepAfterMinutes = required(o, path, "sleepAfterMinutes"_L1, &Decoder::integer);
        r.archiveOnExit = required(o, path, "archiveOnExit"_L1, &Decoder::boolean);
        r.keepCoreActive = required(o, path, "keepCoreActive"_L1, &Decoder::boolean);
        return r;
    }

    WorkMode mode(const QJsonValue &value, const Path &path) const
    {
        const QJsonObject o = object(value, path);
        WorkMode r;
        r.id = required(o, path, "id"_L1, &Decoder::uuid);
        r.name = required(o, path, "name"_L1, &Decoder::string);
        r.symbol = required(o, path, "symbol"_L1, &Decoder::string);
        r.shortcut = required(o, path, "shortcut"_L1, &Decoder::string);
        r.strategy = required(o, path, "strategy"_L1, &Decoder::enumeration<SwitchingStrategy>);
        r.sessionGoal = required(o, path, "sessionGoal"_L1, &Decoder::string);
        r.tabs = required(o, path, "tabs"_L1, &Decoder::tabs);
        r.focusPolicy = required(o, path, "focusPolicy"_L1, &Decoder::focusPolicy);
        r.memoryPolicy = required(o, path, "memoryPolicy"_L1, &Decoder::memoryPolicy);
        r.isArchived = required(o, path, "isArchived"_L1, &Decoder::boolean);
        r.updatedAt = required(o, path, "updatedAt"_L1, &Decoder::time);
        r.accentHex = optional(o, path, "accentHex"_L1, &Decoder::string);
        r.customIconPath = optional(o, path, "customIconPath"_L1, &Decoder::string);
        r.parentModeID = optional(o, path, "parentModeID"_L1, &Decoder::uuid);
        return r;
    }

    Snapshot snapshot(const QJsonValue &value, const Path &path) const
    {
        const QJsonObject o = object(value, path);
        Snapshot r;
        r.id = required(o, path, "id"_L1, &Decoder::uuid);
        r.modeID = required(o, path, "modeID"_L1, &Decoder::uuid);
        r.tabs = required(o, path, "tabs"_L1, &Decoder::tabs);
        r.activeTabID = optional(o, path, "activeTabID"_L1, &Decoder::uuid);
        r.createdAt = required(o, path, "createdAt"_L1, &Decoder::time);
        return r;
    }

    HistoryEvent historyEvent(const QJsonValue &value, const Path &path) const
    {
        const QJsonObject o = object(value, path);
        HistoryEvent r;
        r.id = required(o, path, "id"_L1, &Decoder::uuid);
        r.kind = required(o, path, "kind"_L1, &Decoder::enumeration<HistoryEventKind>);
        r.title = required(o, path, "title"_L1, &Decoder::string);
        r.detail = required(o, path, "detail"_L1, &Decoder::string);
        r.createdAt = required(o, path, "createdAt"_L1, &Decoder::time);
        r.snapshotID = optional(o, path, "snapshotID"_L1, &Decoder::uuid);
        r.closedTabID = optional(o, path, "closedTabID"_L1, &Decoder::uuid);
        return r;
    }

    AutomationRule automationRule(const QJsonValue &value, const Path &path) const
    {
        const QJsonObject o = object(value, path);
        AutomationRule r;
        r.id = required(o, path, "id"_L1, &Decoder::uuid);
        r.title = required(o, path, "title"_L1, &Decoder::string);
        r.detail = required(o, path, "detail"_L1, &Decoder::string);
        r.trigger = required(o, path, "trigger"_L1, &Decoder::enumeration<AutomationTrigger>);
        r.enabled = required(o, path, "enabled"_L1, &Decoder::boolean);
        r.requiresApproval = required(o, path, "requiresApproval"_L1, &Decoder::boolean);
        r.targetModeID = optional(o, path, "targetModeID"_L1, &Decoder::uuid);
        r.domain = optional(o, path, "domain"_L1, &Decoder::string);
        r.hour = optional(o, path, "hour"_L1, &Decoder::integer);
        r.minute = optional(o, path, "minute"_L1, &Decoder::integer);
        r.idleMinutes = optional(o, path, "idleMinutes"_L1, &Decoder::integer);
        r.urlPathContains = optional(o, path, "urlPathContains"_L1, &Decoder::string);
        r.sourceDomain = optional(o, path, "sourceDomain"_L1, &Decoder::string);
        return r;
    }

    SyncMetadata syncMetadata(const QJsonValue &value, const Path &path) const
    {
        const QJsonObject o = object(value, path);
        SyncMetadata r;
        r.revision = required(o, path, "revision"_L1, &Decoder::unsignedInteger);
        r.modifiedAt = required(o, path, "modifiedAt"_L1, &Decoder::time);
        r.deviceID = required(o, path, "deviceID"_L1, &Decoder::string);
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
            if (flat.size() % 2 != 0)
                fail(dayPath, u"expected identifier and seconds in pairs, found an odd number of elements"_s);
            QMap<QUuid, double> usage;
            for (qsizetype i = 0; i < flat.size(); i += 2) {
                const QUuid id = uuid(flat.at(i), dayPath.element(i));
                usage.insert(id, number(flat.at(i + 1), dayPath.element(i + 1)));
            }
            result.insert(dayKey, usage);
        }
        return result;
    }

    PersistedState state(const QJsonValue &value, const Path &path) const
    {
        const QJsonObject o = object(value, path);
        PersistedState r;
        r.schemaVersion = required(o, path, "schemaVersion"_L1, &Decoder::integer);
        r.modes = required(o, path, "modes"_L1, &Decoder::list<WorkMode, &Decoder::mode>);
        r.activeModeID = required(o, path, "activeModeID"_L1, &Decoder::uuid);
        r.inbox = required(o, path, "inbox"_L1, &Decoder::tabs);
        r.history = required(o, path, "history"_L1, &Decoder::list<HistoryEvent, &Decoder::historyEvent>);
        r.snapshots = required(o, path, "snapshots"_L1, &Decoder::list<Snapshot, &Decoder::snapshot>);
        r.automations = required(o, path, "automations"_L1, &Decoder::list<AutomationRule, &Decoder::automationRule>);
        r.selectedBrowser = required(o, path, "selectedBrowser"_L1, &Decoder::enumeration<BrowserKind>);
        r.recentlyClosedTabs = optional(o, path, "recentlyClosedTabs"_L1, &Decoder::tabs).value_or(QList<BrowserTab>());
        r.modeUsageByDay = optional(o, path, "modeUsageByDay"_L1, &Decoder::modeUsage).value_or(ModeUsageByDay());
        r.syncMetadata = optional(o, path, "syncMetadata"_L1, &Decoder::syncMetadata);
        return r;
    }

    BrowserConnection connection(const QJsonValue &value, const Path &path) const
    {
        const QJsonObject o = object(value, path);
        BrowserConnection r;
        r.kind = required(o, path, "kind"_L1, &Decoder::enumeration<BrowserKind>);
        r.isInstalled = required(o, path, "isInstalled"_L1, &Decoder::boolean);
        r.isSelected = required(o, path, "isSelected"_L1, &Decoder::boolean);
        r.extensionConnected = required(o, path, "extensionConnected"_L1, &Decoder::boolean);
        r.nativeHostConnected = required(o, path, "nativeHostConnected"_L1, &Decoder::boolean);
        r.version = optional(o, path, "version"_L1, &Decoder::string);
        return r;
    }

private:
    const CodecOptions &m_options;
};

// ---- Encoding ---------------------------------------------------------------------------------

QJsonValue timeValue(const QDateTime &time, const CodecOptions &options)
{
    if (options.timeEncoding == TimeEncoding::secondsSinceReferenceDate)
        return double(writableMSecs(time) - referenceDateMSecs) / 1000.0;
    return formatTime(time);
}

QJsonValue finiteNumber(double value)
{
    if (!std::isfinite(value))
        throw EncodingError(u"a number that is not finite cannot be written"_s);
    // Negative zero would come back as an integer zero and write differently the second time.
    return value == 0.0 ? 0.0 : value;
}

// The JSON layer holds integers exactly up to 2^63-1; a larger revision would come back rounded.
qint64 checkedRevision(quint64 revision)
{
    if (revision > quint64(std::numeric_limits<qint64>::max()))
        throw EncodingError(
            u"revision "_s + QString::number(revision) + u" is beyond what a library document holds exactly"_s);
    return qint64(revision);
}

QJsonArray stringArray(const QStringList &list)
{
    QJsonArray result;
    for (const QString &item : list)
        result.append(item);
    return result;
}

template<typename T> QJsonArray recordArray(const QList<T> &list, const CodecOptions &options)
{
    QJsonArray result;
    for (const T &item : list)
        result.append(toJson(item, options));
    return result;
}

template<typename E> QJsonValue enumValue(E value)
{
    return enumText(value);
}

void insertOptional(QJsonObject &o, QLatin1StringView key, const std::optional<QString> &value)
{
    if (value)
        o.insert(key, *value);
}

void insertOptional(QJsonObject &o, QLatin1StringView key, const std::optional<qint64> &value)
{
    if (value)
        o.insert(key, *value);
}

void insertOptional(QJsonObject &o, QLatin1StringView key, const std::optional<QUuid> &value)
{
    if (value)
        o.insert(key, formatUuid(*value));
}

void insertOptional(
    QJsonObject &o, QLatin1StringView key, const std::optional<QDateTime> &value, const CodecOptions &options)
{
    if (value)
        o.insert(key, timeValue(*value, options));
}

// ---- Text forms -------------------------------------------------------------------------------

inline int digitAt(QStringView text, qsizetype i)
{
    const char16_t c = text[i].unicode();
    return c >= u'0' && c <= u'9' ? int(c - u'0') : -1;
}

// Reads `count` decimal digits at `from`; -1 when any of them is not a digit.
inline int digitsAt(QStringView text, qsizetype from, int count)
{
    int value = 0;
    for (int i = 0; i < count; ++i) {
        const int d = digitAt(text, from + i);
        if (d < 0)
            return -1;
        value = value * 10 + d;
    }
    return value;
}

inline int hexAt(QStringView text, qsizetype i)
{
    const char16_t c = text[i].unicode();
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

constexpr int timeTextLength = 20;
constexpr int uuidTextLength = 36;

// Writes "YYYY-MM-DDTHH:MM:SSZ" for a writable time; the fraction is dropped towards the past.
void writeTimeText(const QDateTime &time, char *out)
{
    const qint64 seconds = floorDiv(writableMSecs(time), 1000);
    const qint64 days = floorDiv(seconds, 86400);
    const CivilDate date = civilFromDays(days);
    const qint64 secondOfDay = seconds - days * 86400;
    auto put = [&out](int value, int width) {
        for (int i = width - 1; i >= 0; --i) {
            out[i] = char('0' + value % 10);
            value /= 10;
        }
        out += width;
    };
    put(int(date.year), 4);
    *out++ = '-';
    put(int(date.month), 2);
    *out++ = '-';
    put(int(date.day), 2);
    *out++ = 'T';
    put(int(secondOfDay / 3600), 2);
    *out++ = ':';
    put(int(secondOfDay / 60 % 60), 2);
    *out++ = ':';
    put(int(secondOfDay % 60), 2);
    *out = 'Z';
}

void writeUuidText(const QUuid &id, char *out)
{
    static constexpr char hexDigits[] = "0123456789ABCDEF";
    const uchar bytes[16] = { uchar(id.data1 >> 24), uchar(id.data1 >> 16), uchar(id.data1 >> 8), uchar(id.data1),
        uchar(id.data2 >> 8), uchar(id.data2), uchar(id.data3 >> 8), uchar(id.data3), id.data4[0], id.data4[1],
        id.data4[2], id.data4[3], id.data4[4], id.data4[5], id.data4[6], id.data4[7] };
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            *out++ = '-';
        *out++ = hexDigits[bytes[i] >> 4];
        *out++ = hexDigits[bytes[i] & 0xF];
    }
}

} // namespace

// ---- Public text forms ------------------------------------------------------------------------

QString formatTime(const QDateTime &time)
{
    char text[timeTextLength];
    writeTimeText(time, text);
    return QString::fromLatin1(text, timeTextLength);
}

// Internet date-time with whole seconds: "YYYY-MM-DDTHH:MM:SS" then "Z" or "+HH:MM"/"-HH:MM".
std::optional<QDateTime> parseTime(QStringView text)
{
    const qsizetype size = text.size();
    if (size != 20 && size != 25)
        return std::nullopt;
    if (text[4] != u'-' || text[7] != u'-' || text[10] != u'T' || text[13] != u':' || text[16] != u':')
        return std::nullopt;
    const int year = digitsAt(text, 0, 4);
    const int month = digitsAt(text, 5, 2);
    const int day = digitsAt(text, 8, 2);
    const int hour = digitsAt(text, 11, 2);
    const int minute = digitsAt(text, 14, 2);
    const int second = digitsAt(text, 17, 2);
    if (year < 1 || month < 1 || month > 12 || day < 1 || hour < 0 || hour > 23 || minute < 0 || minute > 59
        || second < 0 || second > 59)
        return std::nullopt;
    if (unsigned(day) > daysInMonth(year, unsigned(month)))
        return std::nullopt;

    qint64 offsetSeconds = 0;
    if (size == 20) {
        if (text[19] != u'Z')
            return std::nullopt;
    } else {
        const QChar sign = text[19];
        if ((sign != u'+' && sign != u'-') || text[22] != u':')
            return std::nullopt;
        const int offsetHours = digitsAt(text, 20, 2);
        const int offsetMinutes = digitsAt(text, 23, 2);
        if (offsetHours < 0 || offsetHours > 23 || offsetMinutes < 0 || offsetMinutes > 59)
            return std::nullopt;
        offsetSeconds = (offsetHours * 3600 + offsetMinutes * 60) * (sign == u'-' ? -1 : 1);
    }

    const qint64 seconds = daysFromCivil(year, unsigned(month), unsigned(day)) * 86400 + hour * 3600 + minute * 60
        + second - offsetSeconds;
    if (seconds < earliestSecond || seconds > latestSecond)
        return std::nullopt;
    return utcFromMSecs(seconds * 1000);
}

QString formatUuid(const QUuid &id)
{
    char text[uuidTextLength];
    writeUuidText(id, text);
    return QString::fromLatin1(text, uuidTextLength);
}

// Exactly 8-4-4-4-12 hexadecimal digits in either case; braces, URNs and other forms are refused.
std::optional<QUuid> parseUuid(QStringView text)
{
    if (text.size() != 36)
        return std::nullopt;
    uchar bytes[16];
    qsizetype pos = 0;
    for (int i = 0; i < 16; ++i) {
        if (pos == 8 || pos == 13 || pos == 18 || pos == 23) {
            if (text[pos] != u'-')
                return std::nullopt;
            ++pos;
        }
        const int high = hexAt(text, pos);
        const int low = hexAt(text, pos + 1);
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes[i] = uchar(high << 4 | low);
        pos += 2;
    }
    return QUuid(uint(bytes[0]) << 24 | uint(bytes[1]) << 16 | uint(bytes[2]) << 8 | bytes[3],
        ushort(bytes[4] << 8 | bytes[5]), ushort(bytes[6] << 8 | bytes[7]), bytes[8], bytes[9], bytes[10], bytes[11],
        bytes[12], bytes[13], bytes[14], bytes[15]);
}

// ---- Records to JSON --------------------------------------------------------------------------

QJsonObject toJson(const BrowserTab &value, const CodecOptions &options)
{
    QJsonObject o;
    o.insert("id"_L1, formatUuid(value.id));
    insertOptional(o, "browserNativeID"_L1, value.browserNativeID);
    o.insert("title"_L1, value.title);
    o.insert("url"_L1, value.url);
    o.insert("domain"_L1, value.domain);
    o.insert("role"_L1, enumValue(value.role));
    o.insert("isPinned"_L1, value.isPinned);
    o.insert("isSleeping"_L1, value.isSleeping);
    insertOptional(o, "estimatedMemoryMB"_L1, value.estimatedMemoryMB);
    o.insert("lastActiveAt"_L1, timeValue(value.lastActiveAt, options));
    insertOptional(o, "groupName"_L1, value.groupName);
    insertOptional(o, "customIconPath"_L1, value.customIconPath);
    insertOptional(o, "postponedUntil"_L1, value.postponedUntil, options);
    insertOptional(o, "lastRestoredAt"_L1, value.lastRestoredAt, options);
    return o;
}

QJsonObject toJson(const FocusPolicy &value, const CodecOptions &)
{
    QJsonObject o;
    o.insert("allowedDomains"_L1, stringArray(value.allowedDomains));
    o.insert("blockedDomains"_L1, stringArray(value.blockedDomains));
    o.insert("confirmDomains"_L1, stringArray(value.confirmDomains));
    o.insert("disableAutoplay"_L1, value.disableAutoplay);
    insertOptional(o, "dailyLimitMinutes"_L1, value.dailyLimitMinutes);
    return o;
}

QJsonObject toJson(const MemoryPolicy &value, const CodecOptions &)
{
    QJsonObject o;
    o.insert("sleepAfterMinutes"_L1, value.sleepAfterMinutes);
    o.insert("archiveOnExit"_L1, value.archiveOnExit);
    o.insert("keepCoreActive"_L1, value.keepCoreActive);
    return o;
}

QJsonObject toJson(const WorkMode &value, const CodecOptions &options)
{
    QJsonObject o;
    o.insert("id"_L1, formatUuid(value.id));
    o.insert("name"_L1, value.name);
    o.insert("symbol"_L1, value.symbol);
    o.insert("shortcut"_L1, value.shortcut);
    o.insert("strategy"_L1, enumValue(value.strategy));
    o.insert("sessionGoal"_L1, value.sessionGoal);
    o.insert("tabs"_L1, recordArray(value.tabs, options));
    o.insert("focusPolicy"_L1, toJson(value.focusPolicy, options));
    o.insert("memoryPolicy"_L1, toJson(value.memoryPolicy, options));
    o.insert("isArchived"_L1, value.isArchived);
    o.insert("updatedAt"_L1, timeValue(value.updatedAt, options));
    insertOptional(o, "accentHex"_L1, value.accentHex);
    insertOptional(o, "customIconPath"_L1, value.customIconPath);
    insertOptional(o, "parentModeID"_L1, value.parentModeID);
    return o;
}

QJsonObject toJson(const Snapshot &value, const CodecOptions &options)
{
    QJsonObject o;
    o.insert("id"_L1, formatUuid(value.id));
    o.insert("modeID"_L1, formatUuid(value.modeID));
    o.insert("tabs"_L1, recordArray(value.tabs, options));
    insertOptional(o, "activeTabID"_L1, value.activeTabID);
    o.insert("createdAt"_L1, timeValue(value.createdAt, options));
    return o;
}

QJsonObject toJson(const HistoryEvent &value, const CodecOptions &options)
{
    QJsonObject o;
    o.insert("id"_L1, formatUuid(value.id));
    o.insert("kind"_L1, enumValue(value.kind));
    o.insert("title"_L1, value.title);
    o.insert("detail"_L1, value.detail);
    o.insert("createdAt"_L1, timeValue(value.createdAt, options));
    insertOptional(o, "snapshotID"_L1, value.snapshotID);
    insertOptional(o, "closedTabID"_L1, value.closedTabID);
    return o;
}

QJsonObject toJson(const AutomationRule &value, const CodecOptions &)
{
    QJsonObject o;
    o.insert("id"_L1, formatUuid(value.id));
    o.insert("title"_L1, value.title);
    o.insert("detail"_L1, value.detail);
    o.insert("trigger"_L1, enumValue(value.trigger));
    o.insert("enabled"_L1, value.enabled);
    o.insert("requiresApproval"_L1, value.requiresApproval);
    insertOptional(o, "targetModeID"_L1, value.targetModeID);
    insertOptional(o, "domain"_L1, value.domain);
    insertOptional(o, "hour"_L1, value.hour);
    insertOptional(o, "minute"_L1, value.minute);
    insertOptional(o, "idleMinutes"_L1, value.idleMinutes);
    insertOptional(o, "urlPathContains"_L1, value.urlPathContains);
    insertOptional(o, "sourceDomain"_L1, value.sourceDomain);
    return o;
}

QJsonObject toJson(const SyncMetadata &value, const CodecOptions &options)
{
    QJsonObject o;
    o.insert("revision"_L1, checkedRevision(value.revision));
    o.insert("modifiedAt"_L1, timeValue(value.modifiedAt, options));
    o.insert("deviceID"_L1, value.deviceID);
    return o;
}

QJsonObject toJson(const PersistedState &value, const CodecOptions &options)
{
    QJsonObject o;
    o.insert("schemaVersion"_L1, value.schemaVersion);
    o.insert("modes"_L1, recordArray(value.modes, options));
    o.insert("activeModeID"_L1, formatUuid(value.activeModeID));
    o.insert("inbox"_L1, recordArray(value.inbox, options));
    o.insert("history"_L1, recordArray(value.history, options));
    o.insert("snapshots"_L1, recordArray(value.snapshots, options));
    o.insert("automations"_L1, recordArray(value.automations, options));
    o.insert("selectedBrowser"_L1, enumValue(value.selectedBrowser));
    if (!value.recentlyClosedTabs.isEmpty())
        o.insert("recentlyClosedTabs"_L1, recordArray(value.recentlyClosedTabs, options));
    if (!value.modeUsageByDay.isEmpty()) {
        QJsonObject days;
        for (auto day = value.modeUsageByDay.constBegin(); day != value.modeUsageByDay.constEnd(); ++day) {
            QJsonArray flat;
            for (auto usage = day->constBegin(); usage != day->constEnd(); ++usage) {
                flat.append(formatUuid(usage.key()));
                flat.append(finiteNumber(usage.value()));
            }
            days.insert(day.key(), flat);
        }
        o.insert("modeUsageByDay"_L1, days);
    }
    if (value.syncMetadata)
        o.insert("syncMetadata"_L1, toJson(*value.syncMetadata, options));
    return o;
}

QJsonObject toJson(const BrowserConnection &value, const CodecOptions &)
{
    QJsonObject o;
    o.insert("kind"_L1, enumValue(value.kind));
    o.insert("isInstalled"_L1, value.isInstalled);
    o.insert("isSelected"_L1, value.isSelected);
    o.insert("extensionConnected"_L1, value.extensionConnected);
    o.insert("nativeHostConnected"_L1, value.nativeHostConnected);
    insertOptional(o, "version"_L1, value.version);
    return o;
}

// ---- JSON to records --------------------------------------------------------------------------

template<> BrowserTab fromJson<BrowserTab>(const QJsonValue &json, const CodecOptions &options)
{
    return Decoder(options).tab(json, Path());
}

template<> FocusPolicy fromJson<FocusPolicy>(const QJsonValue &json, const CodecOptions &options)
{
    return Decoder(options).focusPolicy(json, Path());
}

template<> MemoryPolicy fromJson<MemoryPolicy>(const QJsonValue &json, const CodecOptions &options)
{
    return Decoder(options).memoryPolicy(json, Path());
}

template<> WorkMode fromJson<WorkMode>(const QJsonValue &json, const CodecOptions &options)
{
    return Decoder(options).mode(json, Path());
}

template<> Snapshot fromJson<Snapshot>(const QJsonValue &json, const CodecOptions &options)
{
    return Decoder(options).snapshot(json, Path());
}

template<> HistoryEvent fromJson<HistoryEvent>(const QJsonValue &json, const CodecOptions &options)
{
    return Decoder(options).historyEvent(json, Path());
}

template<> AutomationRule fromJson<AutomationRule>(const QJsonValue &json, const CodecOptions &options)
{
    return Decoder(options).automationRule(json, Path());
}

template<> SyncMetadata fromJson<SyncMetadata>(const QJsonValue &json, const CodecOptions &options)
{
    return Decoder(options).syncMetadata(json, Path());
}

template<> PersistedState fromJson<PersistedState>(const QJsonValue &json, const CodecOptions &options)
{
    return Decoder(options).state(json, Path());
}

template<> BrowserConnection fromJson<BrowserConnection>(const QJsonValue &json, const CodecOptions &options)
{
    return Decoder(options).connection(json, Path());
}

// ---- Library text ---------------------------------------------------------------------------
// The whole library is written straight to text rather than through QJsonObject, which costs
// several allocations per value. The text is byte for byte what QJsonDocument makes of toJson():
// keys in the same sorted order, the same escapes, number forms and indentation (the tests and
// the fuzz target hold the two paths to that).

namespace {

class LibraryWriter {
public:
    LibraryWriter(JsonFormat format, const CodecOptions &options, qsizetype expectedSize)
        : m_compact(format == JsonFormat::compact)
        , m_options(options)
    {
        m_out.reserve(expectedSize);
    }

    QByteArray finish(const PersistedState &state)
    {
        library(state);
        if (!m_compact)
            m_out.append('\n');
        return std::move(m_out);
    }

private:
    // ---- structure

    void open(char bracket)
    {
        m_out.append(bracket);
        if (!m_compact)
            m_out.append('\n');
        ++m_depth;
        m_empty = true;
    }

    void close(char bracket)
    {
        if (!m_empty && !m_compact)
            m_out.append('\n');
        --m_depth;
        indent();
        m_out.append(bracket);
        m_empty = false;
    }

    void indent()
    {
        if (!m_compact)
            m_out.append(4 * m_depth, ' ');
    }

    void separate()
    {
        if (!m_empty)
            m_out.append(m_compact ? QByteArrayView(",") : QByteArrayView(",\n"));
        m_empty = false;
        indent();
    }

    void key(QLatin1StringView name)
    {
        separate();
        m_out.append('"');
        m_out.append(name.data(), name.size());
        m_out.append(m_compact ? QByteArrayView("\":") : QByteArrayView("\": "));
    }

    void keyText(QStringView name)
    {
        separate();
        string(name);
        m_out.append(m_compact ? QByteArrayView(":") : QByteArrayView(": "));
    }

    void element() { separate(); }

    // ---- values

    void boolean(bool value) { m_out.append(value ? QByteArrayView("true") : QByteArrayView("false")); }

    void integer(qint64 value)
    {
        char digits[24];
        char *end = digits + sizeof digits;
        char *p = end;
        quint64 magnitude = value < 0 ? 0 - quint64(value) : quint64(value);
        do {
            *--p = char('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude);
        if (value < 0)
            *--p = '-';
        m_out.append(p, end - p);
    }

    // The JSON layer holds a whole number up to 2^53 as an integer and writes it with all its
    // digits; any other number in its shortest round-trip form.
    void number(double value)
    {
        const double d = finiteNumber(value).toDouble();
        if (std::fabs(d) <= exactDoubleLimit && d == std::trunc(d))
            integer(qint64(d));
        else
            m_out.append(QByteArray::number(d, 'g', QLocale::FloatingPointShortest));
    }

    void uuid(const QUuid &id)
    {
        char text[uuidTextLength + 2];
        text[0] = '"';
        writeUuidText(id, text + 1);
        text[uuidTextLength + 1] = '"';
        m_out.append(text, sizeof text);
    }

    void time(const QDateTime &value)
    {
        if (m_options.timeEncoding == TimeEncoding::secondsSinceReferenceDate) {
            number(double(writableMSecs(value) - referenceDateMSecs) / 1000.0);
            return;
        }
        char text[timeTextLength + 2];
        text[0] = '"';
        writeTimeText(value, text + 1);
        text[timeTextLength + 1] = '"';
        m_out.append(text, sizeof text);
    }

    template<typename E> void enumeration(E value) { string(enumText(value)); }

    // UTF-8 with JSON escapes: the short forms for quote, backslash and the usual controls, \u00xx
    // for other controls, and \uxxxx for a surrogate without its partner.
    void string(QStringView text)
    {
        static constexpr char hex[] = "0123456789abcdef";
        m_out.append('"');
        const char16_t *p = text.utf16();
        const char16_t *const end = p + text.size();
        while (p != end) {
            const char16_t *run = p;
            while (p != end && *p >= 0x20 && *p < 0x80 && *p != u'"' && *p != u'\\')
                ++p;
            if (p != run) {
                const qsizetype start = m_out.size();
                m_out.resize(start + (p - run));
                char *out = m_out.data() + start;
                for (const char16_t *c = run; c != p; ++c)
                    *out++ = char(*c);
            }
            if (p == end)
                break;
            const char16_t u = *p++;
            if (u < 0x80) {
                m_out.append('\\');
                switch (u) {
                case u'"':
                    m_out.append('"');
                    break;
                case u'\\':
                    m_out.append('\\');
                    break;
                case u'\b':
                    m_out.append('b');
                    break;
                case u'\f':
                    m_out.append('f');
                    break;
                case u'\n':
                    m_out.append('n');
                    break;
                case u'\r':
                    m_out.append('r');
                    break;
                case u'\t':
                    m_out.append('t');
                    break;
                default: {
                    const char escape[] = { 'u', '0', '0', hex[u >> 4], hex[u & 0xF] };
                    m_out.append(escape, sizeof escape);
                }
                }
            } else if (u < 0x800) {
                const char bytes[] = { char(0xC0 | (u >> 6)), char(0x80 | (u & 0x3F)) };
                m_out.append(bytes, sizeof bytes);
            } else if (QChar::isHighSurrogate(u) && p != end && QChar::isLowSurrogate(*p)) {
                const char32_t c = QChar::surrogateToUcs4(u, *p++);
                const char bytes[] = { char(0xF0 | (c >> 18)), char(0x80 | ((c >> 12) & 0x3F)),
                    char(0x80 | ((c >> 6) & 0x3F)), char(0x80 | (c & 0x3F)) };
                m_out.append(bytes, sizeof bytes);
            } else if (QChar::isSurrogate(u)) {
                const char escape[]
                    = { '\\', 'u', hex[u >> 12], hex[(u >> 8) & 0xF], hex[(u >> 4) & 0xF], hex[u & 0xF] };
                m_out.append(escape, sizeof escape);
            } else {
                const char bytes[]
                    = { char(0xE0 | (u >> 12)), char(0x80 | ((u >> 6) & 0x3F)), char(0x80 | (u & 0x3F)) };
                m_out.append(bytes, sizeof bytes);
            }
        }
        m_out.append('"');
    }

    void stringList(const QStringList &list)
    {
        open('[');
        for (const QString &item : list) {
            element();
            string(item);
        }
        close(']');
    }

    template<typename T> void records(const QList<T> &list, void (LibraryWriter::*write)(const T &))
    {
        open('[');
        for (const T &item : list) {
            element();
            (this->*write)(item);
        }
        close(']');
    }

    // ---- records, each with its keys in sorted order

    void tab(const BrowserTab &v)
    {
        open('{');
        if (v.browserNativeID) {
            key("browserNativeID"_L1);
            string(*v.browserNativeID);
        }
        if (v.customIconPath) {
            key("customIconPath"_L1);
            string(*v.customIconPath);
        }
        key("domain"_L1);
        string(v.domain);
        if (v.estimatedMemoryMB) {
            key("estimatedMemoryMB"_L1);
            integer(*v.estimatedMemoryMB);
        }
        if (v.groupName) {
            key("groupName"_L1);
            string(*v.groupName);
        }
        key("id"_L1);
        uuid(v.id);
        key("isPinned"_L1);
        boolean(v.isPinned);
        key("isSleeping"_L1);
        boolean(v.isSleeping);
        key("lastActiveAt"_L1);
        time(v.lastActiveAt);
        if (v.lastRestoredAt) {
            key("lastRestoredAt"_L1);
            time(*v.lastRestoredAt);
        }
        if (v.postponedUntil) {
            key("postponedUntil"_L1);
            time(*v.postponedUntil);
        }
        key("role"_L1);
        enumeration(v.role);
        key("title"_L1);
        string(v.title);
        key("url"_L1);
        string(v.url);
        close('}');
    }

    void focusPolicy(const FocusPolicy &v)
    {
        open('{');
        key("allowedDomains"_L1);
        stringList(v.allowedDomains);
        key("blockedDomains"_L1);
        stringList(v.blockedDomains);
        key("confirmDomains"_L1);
        stringList(v.confirmDomains);
        if (v.dailyLimitMinutes) {
            key("dailyLimitMinutes"_L1);
            integer(*v.dailyLimitMinutes);
        }
        key("disableAutoplay"_L1);
        boolean(v.disableAutoplay);
        close('}');
    }

    void memoryPolicy(const MemoryPolicy &v)
    {
        open('{');
        key("archiveOnExit"_L1);
        boolean(v.archiveOnExit);
        key("keepCoreActive"_L1);
        boolean(v.keepCoreActive);
        key("sleepAfterMinutes"_L1);
        integer(v.sleepAfterMinutes);
        close('}');
    }

    void mode(const WorkMode &v)
    {
        open('{');
        if (v.accentHex) {
            key("accentHex"_L1);
            string(*v.accentHex);
        }
        if (v.customIconPath) {
            key("customIconPath"_L1);
            string(*v.customIconPath);
        }
        key("focusPolicy"_L1);
        focusPolicy(v.focusPolicy);
        key("id"_L1);
        uuid(v.id);
        key("isArchived"_L1);
        boolean(v.isArchived);
        key("memoryPolicy"_L1);
        memoryPolicy(v.memoryPolicy);
        key("name"_L1);
        string(v.name);
        if (v.parentModeID) {
            key("parentModeID"_L1);
            uuid(*v.parentModeID);
        }
        key("sessionGoal"_L1);
        string(v.sessionGoal);
        key("shortcut"_L1);
        string(v.shortcut);
        key("strategy"_L1);
        enumeration(v.strategy);
        key("symbol"_L1);
        string(v.symbol);
        key("tabs"_L1);
        records(v.tabs, &LibraryWriter::tab);
        key("updatedAt"_L1);
        time(v.updatedAt);
        close('}');
    }

    void snapshot(const Snapshot &v)
    {
        open('{');
        if (v.activeTabID) {
            key("activeTabID"_L1);
            uuid(*v.activeTabID);
        }
        key("createdAt"_L1);
        time(v.createdAt);
        key("id"_L1);
        uuid(v.id);
        key("modeID"_L1);
        uuid(v.modeID);
        key("tabs"_L1);
        records(v.tabs, &LibraryWriter::tab);
        close('}');
    }

    void historyEvent(const HistoryEvent &v)
    {
        open('{');
        if (v.closedTabID) {
            key("closedTabID"_L1);
            uuid(*v.closedTabID);
        }
        key("createdAt"_L1);
        time(v.createdAt);
        key("detail"_L1);
        string(v.detail);
        key("id"_L1);
        uuid(v.id);
        key("kind"_L1);
        enumeration(v.kind);
        if (v.snapshotID) {
            key("snapshotID"_L1);
            uuid(*v.snapshotID);
        }
        key("title"_L1);
        string(v.title);
        close('}');
    }

    void automationRule(const AutomationRule &v)
    {
        open('{');
        key("detail"_L1);
        string(v.detail);
        if (v.domain) {
            key("domain"_L1);
            string(*v.domain);
        }
        key("enabled"_L1);
        boolean(v.enabled);
        if (v.hour) {
            key("hour"_L1);
            integer(*v.hour);
        }
        key("id"_L1);
        uuid(v.id);
        if (v.idleMinutes) {
            key("idleMinutes"_L1);
            integer(*v.idleMinutes);
        }
        if (v.minute) {
            key("minute"_L1);
            integer(*v.minute);
        }
        key("requiresApproval"_L1);
        boolean(v.requiresApproval);
        if (v.sourceDomain) {
            key("sourceDomain"_L1);
            string(*v.sourceDomain);
        }
        if (v.targetModeID) {
            key("targetModeID"_L1);
            uuid(*v.targetModeID);
        }
        key("title"_L1);
        string(v.title);
        key("trigger"_L1);
        enumeration(v.trigger);
        if (v.urlPathContains) {
            key("urlPathContains"_L1);
            string(*v.urlPathContains);
        }
        close('}');
    }

    void syncMetadata(const SyncMetadata &v)
    {
        open('{');
        key("deviceID"_L1);
        string(v.deviceID);
        key("modifiedAt"_L1);
        time(v.modifiedAt);
        key("revision"_L1);
        integer(checkedRevision(v.revision));
        close('}');
    }

    void modeUsage(const ModeUsageByDay &days)
    {
        open('{');
        for (auto day = days.constBegin(); day != days.constEnd(); ++day) {
            keyText(day.key());
            open('[');
            for (auto usage = day->constBegin(); usage != day->constEnd(); ++usage) {
                element();
                uuid(usage.key());
                element();
                number(usage.value());
            }
            close(']');
        }
        close('}');
    }

    void library(const PersistedState &v)
    {
        m_out.append(m_compact ? QByteArrayView("{") : QByteArrayView("{\n"));
        m_depth = 1;
        m_empty = true;
        key("activeModeID"_L1);
        uuid(v.activeModeID);
        key("automations"_L1);
        records(v.automations, &LibraryWriter::automationRule);
        key("history"_L1);
        records(v.history, &LibraryWriter::historyEvent);
        key("inbox"_L1);
        records(v.inbox, &LibraryWriter::tab);
        if (!v.modeUsageByDay.isEmpty()) {
            key("modeUsageByDay"_L1);
            modeUsage(v.modeUsageByDay);
        }
        key("modes"_L1);
        records(v.modes, &LibraryWriter::mode);
        if (!v.recentlyClosedTabs.isEmpty()) {
            key("recentlyClosedTabs"_L1);
            records(v.recentlyClosedTabs, &LibraryWriter::tab);
        }
        key("schemaVersion"_L1);
        integer(v.schemaVersion);
        key("selectedBrowser"_L1);
        enumeration(v.selectedBrowser);
        key("snapshots"_L1);
        records(v.snapshots, &LibraryWriter::snapshot);
        if (v.syncMetadata) {
            key("syncMetadata"_L1);
            syncMetadata(*v.syncMetadata);
        }
        m_out.append(m_compact ? QByteArrayView("}") : QByteArrayView("\n}"));
    }

    QByteArray m_out;
    const bool m_compact;
    const CodecOptions &m_options;
    int m_depth = 0;
    bool m_empty = true; // nothing written yet inside the innermost open object or array
};

// A first guess of the text's size, so the buffer rarely grows.
qsizetype expectedLibrarySize(const PersistedState &state, JsonFormat format)
{
    qsizetype tabs = state.inbox.size() + state.recentlyClosedTabs.size();
    for (const WorkMode &mode : state.modes)
        tabs += mode.tabs.size();
    for (const Snapshot &snapshot : state.snapshots)
        tabs += snapshot.tabs.size();
    const qsizetype compact = 1024 + tabs * 400 + state.modes.size() * 600 + state.history.size() * 300
        + state.modeUsageByDay.size() * state.modes.size() * 60;
    return format == JsonFormat::compact ? compact : compact * 2;
}

} // namespace

// ---- Documents --------------------------------------------------------------------------------

QByteArray encodeLibrary(const PersistedState &state, JsonFormat format, const CodecOptions &options)
{
    return LibraryWriter(format, options, expectedLibrarySize(state, format)).finish(state);
}

PersistedState decodeLibrary(const QByteArray &json, const CodecOptions &options)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        throw DecodingError(QString(), error.errorString() + u" at offset "_s + QString::number(error.offset));
    if (!document.isObject())
        throw DecodingError(QString(), u"expected one JSON object"_s);
    return fromJson<PersistedState>(document.object(), options);
}

} // namespace Quorvel
