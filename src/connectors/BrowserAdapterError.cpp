/*
 * Builds each refusal from a kind and an optional detail, through factories that are the only way
 * in from outside. One function words the message for both what() and description(), so the two
 * agree.
 */
#include "BrowserAdapterError.h"

namespace Quorvel {

namespace {

QString describe(BrowserAdapterError::Kind kind, const QString &text)
{
    switch (kind) {
    case BrowserAdapterError::Kind::unsafeOperation:
        return QStringLiteral("Операция заблокирована: ") + text;
    case BrowserAdapterError::Kind::unsupported:
        return QStringLiteral("Адаптер этого браузера пока не реализован.");
    case BrowserAdapterError::Kind::connectorUnavailable:
        return QStringLiteral("Браузерный коннектор Quorvel не подключён.");
    case BrowserAdapterError::Kind::verificationFailed:
        // The address is optional, so an empty one drops the trailing label instead of leaving it
        // with nothing after it.
        if (text.isEmpty())
            return QStringLiteral("Состояние браузера не совпало с планом переключения.");
        return QStringLiteral("Состояние браузера не совпало с планом переключения. Не совпал адрес: ") + text;
    }
    return {};
}

} // namespace

// The base is initialized before the members, so the message is composed while text still holds
// its value; only then is it moved into m_text.
BrowserAdapterError::BrowserAdapterError(Kind kind, QString text)
    : std::runtime_error(describe(kind, text).toStdString())
    , m_kind(kind)
    , m_text(std::move(text))
{
}

BrowserAdapterError BrowserAdapterError::unsafeOperation(const QString &text)
{
    return BrowserAdapterError(Kind::unsafeOperation, text);
}

BrowserAdapterError BrowserAdapterError::unsupported()
{
    return BrowserAdapterError(Kind::unsupported, {});
}

BrowserAdapterError BrowserAdapterError::connectorUnavailable()
{
    return BrowserAdapterError(Kind::connectorUnavailable, {});
}

BrowserAdapterError BrowserAdapterError::verificationFailed(const QString &address)
{
    return BrowserAdapterError(Kind::verificationFailed, address);
}

// Composed again from the stored parts, which spares converting what() back from UTF-8.
QString BrowserAdapterError::description() const
{
    return describe(m_kind, m_text);
}

} // namespace Quorvel
