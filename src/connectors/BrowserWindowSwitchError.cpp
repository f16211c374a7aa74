/*
 * Builds the errors of a window switch together with their user-facing texts. Each factory pairs a
 * kind with a message, and the private constructor passes both through describe to fill what().
 * description() runs describe again on the stored pair, so both give the same text, one as a
 * QString.
 */
#include "BrowserWindowSwitchError.h"

namespace Quorvel {

namespace {

QString describe(BrowserWindowSwitchError::Kind kind, const QString &message)
{
    switch (kind) {
    case BrowserWindowSwitchError::Kind::automationFailed:
        return QStringLiteral("Не удалось переключить окно браузера: ") + message;
    case BrowserWindowSwitchError::Kind::unsupportedBrowser:
        return QStringLiteral("Этот браузер не поддерживает резервное управление окнами Chromium.");
    case BrowserWindowSwitchError::Kind::noRestorableTabs:
        return QStringLiteral("В режиме нет основных или сессионных вкладок для открытия.");
    case BrowserWindowSwitchError::Kind::browserExited:
        return message;
    case BrowserWindowSwitchError::Kind::noWindowShown:
        // The 20 repeats BrowserWindowOpening::windowWait, so the two must change together.
        return QStringLiteral("Браузер не открыл окно за 20 секунд.");
    }
    return {};
}

} // namespace

// The base class is initialized first, so describe reads the message before it is moved into
// m_message.
BrowserWindowSwitchError::BrowserWindowSwitchError(Kind kind, QString message)
    : std::runtime_error(describe(kind, message).toStdString())
    , m_kind(kind)
    , m_message(std::move(message))
{
}

BrowserWindowSwitchError BrowserWindowSwitchError::automationFailed(const QString &message)
{
    return BrowserWindowSwitchError(Kind::automationFailed, message);
}

BrowserWindowSwitchError BrowserWindowSwitchError::unsupportedBrowser()
{
    return BrowserWindowSwitchError(Kind::unsupportedBrowser, {});
}

BrowserWindowSwitchError BrowserWindowSwitchError::noRestorableTabs()
{
    return BrowserWindowSwitchError(Kind::noRestorableTabs, {});
}

BrowserWindowSwitchError BrowserWindowSwitchError::browserExited(
    std::optional<int> exitStatus, const QString &lastErrorLine)
{
    // Status 1 with the last line "no display" gives "Браузер закрылся, не открыв окно (код выхода
    // 1): no display."
    QString text = exitStatus ? QStringLiteral("Браузер закрылся, не открыв окно (код выхода %1)").arg(*exitStatus)
                              : QStringLiteral("Браузер аварийно завершился, не открыв окно");
    // Appended after arg() has run, so a %1 inside the browser's line stays as written.
    if (!lastErrorLine.isEmpty())
        text += QStringLiteral(": ") + lastErrorLine;
    // A line that already ends with a period gets no second one.
    if (!text.endsWith(u'.'))
        text += u'.';
    return BrowserWindowSwitchError(Kind::browserExited, text);
}

BrowserWindowSwitchError BrowserWindowSwitchError::noWindowShown()
{
    return BrowserWindowSwitchError(Kind::noWindowShown, {});
}

QString BrowserWindowSwitchError::description() const
{
    return describe(m_kind, m_message);
}

} // namespace Quorvel
