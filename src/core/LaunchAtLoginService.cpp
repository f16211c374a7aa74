/*
 * Turns the quorvel.desktop autostart entry on or off and answers state queries from that entry,
 * with no flag kept beside it. A file error while enabling becomes a LaunchAtLoginError, whose
 * description() carries the text for the user.
 */
#include "LaunchAtLoginService.h"

#include "platform/AtomicFile.h"

namespace Quorvel {

LaunchAtLoginError::LaunchAtLoginError()
    : std::runtime_error("launch at login error")
{
}

QString LaunchAtLoginError::description() const
{
    return QStringLiteral(
        "Не удалось добавить Quorvel в автозапуск. Проверьте доступ к папке автозапуска и повторите попытку.");
}

LaunchAtLoginService::LaunchAtLoginService(QString program)
    : m_program(std::move(program))
    , m_entry(QStringLiteral("quorvel.desktop"))
{
}

bool LaunchAtLoginService::isEnabled() const
{
    return m_entry.isEnabled();
}

void LaunchAtLoginService::setEnabled(bool enabled)
{
    if (!enabled) {
        m_entry.disable();
        return;
    }
    try {
        m_entry.enable(QStringLiteral("Quorvel"), m_program);
    } catch (const FileError &) {
        // Only FileError is translated; other exceptions, and those from disable(), reach the
        // caller unchanged.
        throw LaunchAtLoginError();
    }
}

} // namespace Quorvel
