#include "LaunchAtLoginService.h"

#include "platform/AtomicFile.h"

#include <QFile>

#include <cerrno>

#include <unistd.h>

namespace Quorvel {

LaunchAtLoginError::LaunchAtLoginError()
    : std::runtime_error("launch at login error")
{
}

QString LaunchAtLoginError::description() const
{
    return QStringLiteral("Для запуска при входе разрешите Quorvel запись в папку автозапуска и повторите попытку.");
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
        // Removing an entry that is not there fails as the system says (no such file): turning off
        // what was never on is reported, not taken for done.
        const QString entry = AutostartEntry::path(fileName());
        if (::unlink(QFile::encodeName(entry).constData()) != 0)
            throw FileError(entry, errno);
        return;
    }
    try {
        AutostartEntry::write(fileName(), { QStringLiteral("Quorvel"), {}, { m_program }, {} });
    } catch (const FileError &) {
        throw LaunchAtLoginError();
    }
}

} // namespace Quorvel
