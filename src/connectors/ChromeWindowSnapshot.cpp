#include "ChromeWindowSnapshot.h"

#include <QJsonArray>

#include <cmath>

namespace Quorvel {

namespace {

QString kindName(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Null:
        return QStringLiteral("null");
    case QJsonValue::Bool:
        return QStringLiteral("a boolean");
    case QJsonValue::Double:
        return QStringLiteral("a number");
    case QJsonValue::String:
        return QStringLiteral("a string");
    case QJsonValue::Array:
        return QStringLiteral("an array");
    case QJsonValue::Object:
        return QStringLiteral("an object");
    case QJsonValue::Undefined:
        break;
    }
    return QStringLiteral("nothing");
}

QJsonValue requiredValue(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined())
        throw DecodingError(key, QStringLiteral("missing required key"));
    if (value.isNull())
        throw DecodingError(key, QStringLiteral("null in a required field"));
    return value;
}

[[noreturn]] void wrongType(const QString &path, const char *expected, const QJsonValue &found)
{
    throw DecodingError(
        path, QStringLiteral("expected ") + QLatin1StringView(expected) + QStringLiteral(", found ") + kindName(found));
}

} // namespace

QJsonObject toJson(const ChromeWindowSnapshot &value, const CodecOptions &options)
{
    QJsonArray tabs;
    for (const BrowserTab &tab : value.tabs)
        tabs.append(toJson(tab, options));
    return QJsonObject { { QStringLiteral("windowID"), value.windowID },
        { QStringLiteral("activeTabIndex"), value.activeTabIndex }, { QStringLiteral("tabs"), tabs } };
}

template<> ChromeWindowSnapshot fromJson<ChromeWindowSnapshot>(const QJsonValue &json, const CodecOptions &options)
{
    if (!json.isObject())
        wrongType(QString(), "an object", json);
    const QJsonObject object = json.toObject();
    ChromeWindowSnapshot snapshot;

    const QJsonValue windowID = requiredValue(object, QStringLiteral("windowID"));
    if (!windowID.isString())
        wrongType(QStringLiteral("windowID"), "a string", windowID);
    snapshot.windowID = windowID.toString();

    const QJsonValue index = requiredValue(object, QStringLiteral("activeTabIndex"));
    const double number = index.toDouble();
    // Whole numbers up to 2^53 only: beyond it the JSON layer may already have rounded them.
    if (!index.isDouble() || std::trunc(number) != number || std::fabs(number) > 9007199254740992.0)
        wrongType(QStringLiteral("activeTabIndex"), "an integer", index);
    snapshot.activeTabIndex = static_cast<qint64>(number);

    const QJsonValue tabs = requiredValue(object, QStringLiteral("tabs"));
    if (!tabs.isArray())
        wrongType(QStringLiteral("tabs"), "an array", tabs);
    const QJsonArray array = tabs.toArray();
    for (qsizetype i = 0; i < array.size(); ++i) {
        try {
            snapshot.tabs.append(fromJson<BrowserTab>(array[i], options));
        } catch (const DecodingError &error) {
            const QString prefix = QStringLiteral("tabs[") + QString::number(i) + u']';
            throw DecodingError(error.path().isEmpty() ? prefix : prefix + u'.' + error.path(), error.reason());
        }
    }
    return snapshot;
}

QString ChromeWindowSnapshot::title() const
{
    if (activeTabIndex >= 1 && activeTabIndex <= tabs.size())
        return tabs[activeTabIndex - 1].title;
    if (tabs.isEmpty())
        return QStringLiteral("Пустое окно");
    return tabs.first().title;
}

} // namespace Quorvel
