/*
 * Produces the text of decoding errors: it turns a chain of Path frames into a readable path,
 * throws DecodingError with it, and words the JSON kinds the same way for JsonKind and for
 * QJsonValue.
 */
#include "model/codec/FieldPath.h"

#include "model/ModelCodec.h"

#include <QJsonValue>
#include <QVarLengthArray>

namespace Quorvel::Codec {

using namespace Qt::StringLiterals;

QString Path::text() const
{
    // The frames link from the innermost outwards, so they are collected first and then read
    // backwards. Up to 16 levels fit without a heap allocation.
    QVarLengthArray<const Path *, 16> chain;
    for (const Path *p = this; p; p = p->parent)
        chain.append(p);
    QString result;
    for (auto it = chain.crbegin(); it != chain.crend(); ++it) {
        const Path *p = *it;
        if (p->index >= 0) {
            result += u'[' + QString::number(p->index) + u']';
        } else if (!p->key.isEmpty() || !p->mapKey.isNull()) {
            // The root frame has no index or key and adds nothing, so no dot leads the path: root,
            // field "modes", element 2, field "id" give "modes[2].id". The null test lets an empty
            // but non-null map key still count as a step.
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

[[noreturn]] void fail(const Path &path, const QString &reason)
{
    throw DecodingError(path.text(), reason);
}

[[noreturn]] void wrongType(const Path &path, const char *expected, JsonKind found)
{
    fail(path, u"expected "_s + QLatin1StringView(expected) + u", found "_s + jsonKindName(found));
}

QString jsonKindName(JsonKind kind)
{
    switch (kind) {
    case JsonKind::null:
        return u"null"_s;
    case JsonKind::boolean:
        return u"a boolean"_s;
    case JsonKind::number:
        return u"a number"_s;
    case JsonKind::string:
        return u"a string"_s;
    case JsonKind::array:
        return u"an array"_s;
    case JsonKind::object:
        return u"an object"_s;
    case JsonKind::missing:
        // Shares the return below the switch, so a missing value reads as "found nothing".
        break;
    }
    return u"nothing"_s;
}

} // namespace Quorvel::Codec

namespace Quorvel {

QString jsonTypeName(const QJsonValue &value)
{
    using Codec::JsonKind;
    switch (value.type()) {
    case QJsonValue::Null:
        return jsonKindName(JsonKind::null);
    case QJsonValue::Bool:
        return jsonKindName(JsonKind::boolean);
    case QJsonValue::Double:
        return jsonKindName(JsonKind::number);
    case QJsonValue::String:
        return jsonKindName(JsonKind::string);
    case QJsonValue::Array:
        return jsonKindName(JsonKind::array);
    case QJsonValue::Object:
        return jsonKindName(JsonKind::object);
    case QJsonValue::Undefined:
        break;
    }
    return jsonKindName(JsonKind::missing);
}

} // namespace Quorvel
