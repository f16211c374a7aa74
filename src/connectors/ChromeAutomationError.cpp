/*
 * Builds the exception that the scripting backends throw. Callers go through the static factories,
 * since the constructor is private, and only script() carries a text of its own. One function
 * words the error for both what() and description(), so the two agree.
 */
#include "ChromeAutomationError.h"

namespace Quorvel {

namespace {

QString describe(ChromeAutomationError::Kind kind, const QString &message)
{
    switch (kind) {
    case ChromeAutomationError::Kind::script:
        return QStringLiteral("Ошибка управления браузером: ") + message;
    case ChromeAutomationError::Kind::notRunning:
        return QStringLiteral("Выбранный браузер не запущен.");
    case ChromeAutomationError::Kind::noWindow:
        return QStringLiteral("В выбранном браузере нет открытых окон.");
    case ChromeAutomationError::Kind::malformedResponse:
        return QStringLiteral("Браузер вернул некорректный снимок вкладок.");
    }
    // Reached only for a value outside the enum. With no default label, compilers can warn when a
    // new kind is not handled above.
    return {};
}

} // namespace

// The base class is initialised first, so describe() reads the message before it is moved into
// m_message.
ChromeAutomationError::ChromeAutomationError(Kind kind, QString message)
    : std::runtime_error(describe(kind, message).toStdString())
    , m_kind(kind)
    , m_message(std::move(message))
{
}

ChromeAutomationError ChromeAutomationError::script(const QString &message)
{
    return ChromeAutomationError(Kind::script, message);
}

ChromeAutomationError ChromeAutomationError::notRunning()
{
    return ChromeAutomationError(Kind::notRunning, {});
}

ChromeAutomationError ChromeAutomationError::noWindow()
{
    return ChromeAutomationError(Kind::noWindow, {});
}

ChromeAutomationError ChromeAutomationError::malformedResponse()
{
    return ChromeAutomationError(Kind::malformedResponse, {});
}

QString ChromeAutomationError::description() const
{
    return describe(m_kind, m_message);
}

} // namespace Quorvel
