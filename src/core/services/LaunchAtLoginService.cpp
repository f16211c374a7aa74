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
{
}

bool LaunchAtLoginService::isEnabled() const
{
    return AutostartEntry::isEnabled(fileName());
}

void LaunchAtLoginService::setEnabled(bool enabled)
{
    if (!enabled) {
        if (!AutostartEntry::remove(fileName()))
            throw FileError(AutostartEntry::path(fileName()), QStringLiteral("the entry cannot be removed"));
        return;
    }
    try {
        AutostartEntry::write(fileName(), { QStringLiteral("Quorvel"), {}, { m_program }, {} });
    } catch (const FileError &) {
        throw LaunchAtLoginError();
    }
}

} // namespace Quorvel
