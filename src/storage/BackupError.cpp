/*
 * Turns a backup failure code into an English what() text and a Russian message; damage and a
 * wrong passphrase share one wording, so neither reveals which occurred.
 */
#include "storage/BackupError.h"

namespace Quorvel {

BackupError::BackupError(Code code)
    : std::runtime_error(
        code == Code::emptyPassphrase ? "empty backup passphrase" : "damaged backup or wrong passphrase")
    , m_code(code)
{
}

QString BackupError::description() const
{
    if (m_code == Code::emptyPassphrase)
        return QStringLiteral("Введите пароль для резервной копии.");
    return QStringLiteral("Резервная копия повреждена или введён неверный пароль.");
}

} // namespace Quorvel
