/*
 * Turns each failure code into two texts: a fixed English one handed to std::runtime_error for
 * what(), and a Russian one for the user, built when description() is called.
 */
#include "storage/ICloudSyncError.h"

namespace Quorvel {

namespace {

const char *codeName(ICloudSyncError::Code code)
{
    switch (code) {
    case ICloudSyncError::Code::unavailable:
        return "the sync folder is not available";
    case ICloudSyncError::Code::invalidArchive:
        return "the sync copy is damaged or sealed with another key";
    case ICloudSyncError::Code::remoteStateIsNewer:
        // Leaves the switch for the last return, so a value outside the enum still yields a text;
        // without a default label the compiler can warn about a new code that has no case.
        break;
    }
    return "the sync copy is newer";
}

} // namespace

ICloudSyncError::ICloudSyncError(Code code)
    : std::runtime_error(codeName(code))
    , m_code(code)
{
}

QString ICloudSyncError::description() const
{
    switch (m_code) {
    case Code::unavailable:
        return QStringLiteral("Папка синхронизации QuorvelCloud недоступна. Подключите её для этого пользователя.");
    case Code::invalidArchive:
        return QStringLiteral(
            "Зашифрованная конфигурация в папке синхронизации повреждена или создана другим аккаунтом.");
    case Code::remoteStateIsNewer:
        break;
    }
    return QStringLiteral(
        "В папке синхронизации уже есть более новая конфигурация. Загрузите её перед повторной синхронизацией.");
}

} // namespace Quorvel
