#include "model/codec/FieldPath.h"

#include "model/ModelCodec.h"

#include <QVarLengthArray>

namespace Quorvel::Codec {

using namespace Qt::StringLiterals;

QString Path::text() const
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

[[noreturn]] void fail(const Path &path, const QString &reason)
{
    throw DecodingError(path.text(), reason);
}

[[noreturn]] void wrongType(const Path &path, const char *expected, const QJsonValue &found)
{
    fail(path, u"expected "_s + QLatin1StringView(expected) + u", found "_s + jsonTypeName(found));
}

} // namespace Quorvel::Codec

namespace Quorvel {

QString jsonTypeName(const QJsonValue &value)
{
    using namespace Qt::StringLiterals;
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

} // namespace Quorvel
