/*
 * Builds the errors of the native messaging bridge and words them for the user. Each factory fixes
 * the kind and fills only the fields that kind uses, leaving the rest empty or false.
 * description() then derives the text from the kind, adding the stored message where there is one.
 */
#include "connectors/NativeBridgeError.h"

namespace Quorvel {

// what() is the same fixed text for every kind, so anything shown to the user has to come from
// description().
NativeBridgeError::NativeBridgeError(Kind kind, QString code, QString message, bool recoverable)
    : std::runtime_error("native bridge error")
    , m_kind(kind)
    , m_code(std::move(code))
    , m_message(std::move(message))
    , m_recoverable(recoverable)
{
}

NativeBridgeError NativeBridgeError::incompatible(const QString &message)
{
    return NativeBridgeError(Kind::incompatible, {}, message, false);
}

// The only factory that takes over a code and a recoverable flag from its caller; the others leave
// the code empty and the flag false.
NativeBridgeError NativeBridgeError::remote(const QString &code, const QString &message, bool recoverable)
{
    return NativeBridgeError(Kind::remote, code, message, recoverable);
}

NativeBridgeError NativeBridgeError::unavailable()
{
    return NativeBridgeError(Kind::unavailable, {}, {}, false);
}

NativeBridgeError NativeBridgeError::invalidResponse()
{
    return NativeBridgeError(Kind::invalidResponse, {}, {}, false);
}

NativeBridgeError NativeBridgeError::timeout()
{
    return NativeBridgeError(Kind::timeout, {}, {}, false);
}

NativeBridgeError NativeBridgeError::requestTooLarge(qint64 size)
{
    // The constructor takes no size, so it is set on the finished object. The size is kept as data
    // and does not appear in the description.
    NativeBridgeError error(Kind::requestTooLarge, {}, {}, false);
    error.m_requestSize = size;
    return error;
}

NativeBridgeError NativeBridgeError::transport(const QString &reason)
{
    return NativeBridgeError(Kind::transport, {}, reason, false);
}

QString NativeBridgeError::description() const
{
    switch (m_kind) {
    // These two show the message exactly as it was given, so an empty message gives an empty
    // description. A transport reason is put after a fixed introduction instead.
    case Kind::incompatible:
    case Kind::remote:
        return m_message;
    case Kind::unavailable:
        return QStringLiteral("Мост Native Messaging не подключён.");
    case Kind::invalidResponse:
        return QStringLiteral("Коннектор вернул некорректный ответ.");
    case Kind::timeout:
        return QStringLiteral("Браузерный коннектор не ответил вовремя.");
    case Kind::requestTooLarge:
        return QStringLiteral("Запрос к браузерному коннектору больше 8 МБ: он не отправлен.");
    case Kind::transport:
        return QStringLiteral("Не удалось отправить запрос браузерному коннектору: ") + m_message;
    }
    return {};
}

} // namespace Quorvel
