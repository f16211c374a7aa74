#include "onboarding/OnboardingDraftCodec.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

#include <algorithm>

namespace Quorvel {

using namespace Qt::StringLiterals;

namespace {

QString joined(const QString &parent, const QString &child)
{
    if (parent.isEmpty())
        return child;
    if (child.isEmpty())
        return parent;
    if (child.startsWith(u'['))
        return parent + child;
    return parent + u'.' + child;
}

QString element(const QString &path, qsizetype index)
{
    return path + u'[' + QString::number(index) + u']';
}

// Runs a decoder of a nested record and puts the record's own place in front of the field a
// failure names.
template<typename Decode> auto nested(const QString &path, Decode decode)
{
    try {
        return decode();
    } catch (const DecodingError &error) {
        throw DecodingError(joined(path, error.path()), error.reason());
    }
}

[[noreturn]] void wrongType(const QString &path, const char *expected, const QJsonValue &found)
{
    throw DecodingError(path, u"expected "_s + QLatin1StringView(expected) + u", found "_s + jsonTypeName(found));
}

// One object being read; every accessor names the field it fails on.
class ObjectReader {
public:
    ObjectReader(const QJsonValue &value, QString path)
        : m_path(std::move(path))
    {
        if (!value.isObject())
            wrongType(m_path, "an object", value);
        m_object = value.toObject();
    }

    QString path(QLatin1StringView key) const { return joined(m_path, key.toString()); }

    QJsonValue required(QLatin1StringView key) const
    {
        const QJsonValue value = m_object.value(key);
        if (value.isUndefined())
            throw DecodingError(path(key), u"missing required key"_s);
        if (value.isNull())
            throw DecodingError(path(key), u"null in a required field"_s);
        return value;
    }

    std::optional<QString> optionalString(QLatin1StringView key) const
    {
        const QJsonValue value = m_object.value(key);
        if (value.isUndefined() || value.isNull())
            return std::nullopt;
        return string(value, path(key));
    }

    QString string(QLatin1StringView key) const { return string(required(key), path(key)); }
    bool boolean(QLatin1StringView key) const
    {
        const QJsonValue value = required(key);
        if (!value.isBool())
            wrongType(path(key), "a boolean", value);
        return value.toBool();
    }
    qint64 integer(QLatin1StringView key) const
    {
        const QJsonValue value = required(key);
        if (!value.isDouble())
            wrongType(path(key), "an integer", value);
        // Two different fallbacks agree only when the number is a whole one that fits.
        const qint64 result = value.toInteger(0);
        if (result != value.toInteger(1))
            throw DecodingError(path(key), u"expected an integer, found "_s + QString::number(value.toDouble()));
        return result;
    }
    QUuid uuid(QLatin1StringView key) const { return uuid(required(key), path(key)); }
    template<typename E> E enumeration(QLatin1StringView key) const { return enumeration<E>(required(key), path(key)); }
    QJsonArray array(QLatin1StringView key) const
    {
        const QJsonValue value = required(key);
        if (!value.isArray())
            wrongType(path(key), "an array", value);
        return value.toArray();
    }

    static QString string(const QJsonValue &value, const QString &path)
    {
        if (!value.isString())
            wrongType(path, "a string", value);
        return value.toString();
    }

    static QUuid uuid(const QJsonValue &value, const QString &path)
    {
        const QString text = string(value, path);
        const std::optional<QUuid> id = parseUuid(text);
        if (!id)
            throw DecodingError(path, u"malformed identifier \""_s + text + u'"');
        return *id;
    }

    template<typename E> static E enumeration(const QJsonValue &value, const QString &path)
    {
        const QString text = string(value, path);
        const std::optional<E> result = enumFromText<E>(text);
        if (!result)
            throw DecodingError(path, u"unknown value \""_s + text + u'"');
        return *result;
    }

private:
    QString m_path;
    QJsonObject m_object;
};

template<typename T, typename Read> QList<T> readList(const ObjectReader &reader, QLatin1StringView key, Read read)
{
    const QJsonArray items = reader.array(key);
    const QString path = reader.path(key);
    QList<T> result;
    result.reserve(items.size());
    for (qsizetype i = 0; i < items.size(); ++i)
        result.append(read(items.at(i), element(path, i)));
    return result;
}

template<typename T> QList<T> recordList(const ObjectReader &reader, QLatin1StringView key, const CodecOptions &options)
{
    return readList<T>(reader, key, [&options](const QJsonValue &value, const QString &path) {
        return nested(path, [&] { return fromJson<T>(value, options); });
    });
}

QMap<QUuid, QString> assignments(const ObjectReader &reader, QLatin1StringView key)
{
    const QJsonArray flat = reader.array(key);
    const QString path = reader.path(key);
    if (flat.size() % 2 != 0)
        throw DecodingError(path, u"expected identifier and window id in pairs, found an odd number of elements"_s);
    QMap<QUuid, QString> result;
    for (qsizetype i = 0; i < flat.size(); i += 2) {
        const QUuid id = ObjectReader::uuid(flat.at(i), element(path, i));
        // A repeated mode would silently lose one of its windows.
        if (result.contains(id))
            throw DecodingError(element(path, i), u"identifier given twice"_s);
        result.insert(id, ObjectReader::string(flat.at(i + 1), element(path, i + 1)));
    }
    return result;
}

template<typename T> QJsonArray recordArray(const QList<T> &list, const CodecOptions &options)
{
    QJsonArray result;
    for (const T &item : list)
        result.append(toJson(item, options));
    return result;
}

} // namespace

QJsonObject toJson(const CustomOnboardingService &value, const CodecOptions &)
{
    QJsonObject o;
    o.insert("id"_L1, formatUuid(value.id));
    o.insert("title"_L1, value.title);
    o.insert("url"_L1, value.url);
    if (value.customIconPath)
        o.insert("customIconPath"_L1, *value.customIconPath);
    return o;
}

QJsonObject toJson(const OnboardingWindowDraft &value, const CodecOptions &options)
{
    QJsonObject o;
    o.insert("snapshot"_L1, toJson(value.snapshot, options));
    o.insert("isSelected"_L1, value.isSelected);
    o.insert("modeName"_L1, value.modeName);
    o.insert("symbol"_L1, value.symbol);
    return o;
}

QJsonObject toJson(const OnboardingDraft &value, const CodecOptions &options)
{
    QList<OnboardingGoal> goals(value.goals.begin(), value.goals.end());
    std::sort(goals.begin(), goals.end());
    QJsonArray goalArray;
    for (const OnboardingGoal goal : goals)
        goalArray.append(enumText(goal));

    QStringList services(value.selectedServiceIDs.begin(), value.selectedServiceIDs.end());
    services.sort();

    QJsonArray flatAssignments;
    for (auto entry = value.previewAssignments.constBegin(); entry != value.previewAssignments.constEnd(); ++entry) {
        flatAssignments.append(formatUuid(entry.key()));
        flatAssignments.append(entry.value());
    }

    QJsonObject o;
    o.insert("schemaVersion"_L1, value.schemaVersion);
    o.insert("step"_L1, value.step);
    o.insert("furthestStep"_L1, value.furthestStep);
    o.insert("path"_L1, enumText(value.path));
    o.insert("goals"_L1, goalArray);
    o.insert("role"_L1, enumText(value.role));
    if (value.specializationID)
        o.insert("specializationID"_L1, *value.specializationID);
    o.insert("customRoleName"_L1, value.customRoleName);
    o.insert("customSpecializationName"_L1, value.customSpecializationName);
    o.insert("workdayStartHour"_L1, value.workdayStartHour);
    o.insert("monitorCount"_L1, value.monitorCount);
    o.insert("structure"_L1, enumText(value.structure));
    o.insert("configurationDepth"_L1, enumText(value.configurationDepth));
    o.insert("projectCount"_L1, value.projectCount);
    o.insert("clientCount"_L1, value.clientCount);
    o.insert("selectedServiceIDs"_L1, QJsonArray::fromStringList(services));
    o.insert("customServices"_L1, recordArray(value.customServices, options));
    o.insert("includeStarterTabs"_L1, value.includeStarterTabs);
    o.insert("customContextText"_L1, value.customContextText);
    o.insert("windowDrafts"_L1, recordArray(value.windowDrafts, options));
    o.insert("selectedBrowser"_L1, enumText(value.selectedBrowser));
    o.insert("strategy"_L1, enumText(value.strategy));
    o.insert("sleepAfterMinutes"_L1, value.sleepAfterMinutes);
    o.insert("confirmDistractions"_L1, value.confirmDistractions);
    o.insert("keepGlobalTabs"_L1, value.keepGlobalTabs);
    o.insert("previewModes"_L1, recordArray(value.previewModes, options));
    o.insert("previewAssignments"_L1, flatAssignments);
    o.insert("previewAutomations"_L1, recordArray(value.previewAutomations, options));
    return o;
}

template<> CustomOnboardingService fromJson<CustomOnboardingService>(const QJsonValue &json, const CodecOptions &)
{
    const ObjectReader o(json, QString());
    CustomOnboardingService r;
    r.id = o.uuid("id"_L1);
    r.title = o.string("title"_L1);
    r.url = o.string("url"_L1);
    r.customIconPath = o.optionalString("customIconPath"_L1);
    return r;
}

template<> OnboardingWindowDraft fromJson<OnboardingWindowDraft>(const QJsonValue &json, const CodecOptions &options)
{
    const ObjectReader o(json, QString());
    OnboardingWindowDraft r;
    const QJsonValue snapshot = o.required("snapshot"_L1);
    r.snapshot = nested(u"snapshot"_s, [&] { return fromJson<ChromeWindowSnapshot>(snapshot, options); });
    r.isSelected = o.boolean("isSelected"_L1);
    r.modeName = o.string("modeName"_L1);
    r.symbol = o.string("symbol"_L1);
    return r;
}

template<> OnboardingDraft fromJson<OnboardingDraft>(const QJsonValue &json, const CodecOptions &options)
{
    const ObjectReader o(json, QString());
    OnboardingDraft r;
    r.schemaVersion = o.integer("schemaVersion"_L1);
    r.step = o.integer("step"_L1);
    r.furthestStep = o.integer("furthestStep"_L1);
    r.path = o.enumeration<OnboardingPath>("path"_L1);
    for (const OnboardingGoal goal : readList<OnboardingGoal>(o, "goals"_L1,
             [](const QJsonValue &v, const QString &p) { return ObjectReader::enumeration<OnboardingGoal>(v, p); }))
        r.goals.insert(goal);
    r.role = o.enumeration<ProfessionalRole>("role"_L1);
    r.specializationID = o.optionalString("specializationID"_L1);
    r.customRoleName = o.string("customRoleName"_L1);
    r.customSpecializationName = o.string("customSpecializationName"_L1);
    r.workdayStartHour = o.integer("workdayStartHour"_L1);
    r.monitorCount = o.integer("monitorCount"_L1);
    r.structure = o.enumeration<WorkspaceStructure>("structure"_L1);
    r.configurationDepth = o.enumeration<OnboardingConfigurationDepth>("configurationDepth"_L1);
    r.projectCount = o.integer("projectCount"_L1);
    r.clientCount = o.integer("clientCount"_L1);
    for (const QString &id : readList<QString>(o, "selectedServiceIDs"_L1,
             [](const QJsonValue &v, const QString &p) { return ObjectReader::string(v, p); }))
        r.selectedServiceIDs.insert(id);
    r.customServices = recordList<CustomOnboardingService>(o, "customServices"_L1, options);
    r.includeStarterTabs = o.boolean("includeStarterTabs"_L1);
    r.customContextText = o.string("customContextText"_L1);
    r.windowDrafts = recordList<OnboardingWindowDraft>(o, "windowDrafts"_L1, options);
    r.selectedBrowser = o.enumeration<BrowserKind>("selectedBrowser"_L1);
    r.strategy = o.enumeration<SwitchingStrategy>("strategy"_L1);
    r.sleepAfterMinutes = o.integer("sleepAfterMinutes"_L1);
    r.confirmDistractions = o.boolean("confirmDistractions"_L1);
    r.keepGlobalTabs = o.boolean("keepGlobalTabs"_L1);
    r.previewModes = recordList<WorkMode>(o, "previewModes"_L1, options);
    r.previewAssignments = assignments(o, "previewAssignments"_L1);
    r.previewAutomations = recordList<AutomationRule>(o, "previewAutomations"_L1, options);
    return r;
}

QByteArray encodeOnboardingDraft(const OnboardingDraft &draft)
{
    return QJsonDocument(toJson(draft, draftCodecOptions)).toJson(QJsonDocument::Compact);
}

OnboardingDraft decodeOnboardingDraft(const QByteArray &json)
{
    return fromJson<OnboardingDraft>(parseDocumentObject(json), draftCodecOptions);
}

} // namespace Quorvel
