/*
 * Builds the texts of the two codec errors: what() carries the bare message in UTF-8,
 * description() puts a Russian lead-in before it.
 */
#include "model/ModelCodec.h"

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
    // Path "modes[0].name" and reason "r" give "modes[0].name: r"; an empty path gives just "r".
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

} // namespace Quorvel
