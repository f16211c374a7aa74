#pragma once

#include <QString>

namespace Quorvel::SyncFolderTexts {

// A newer copy from the sync folder replaced the library: at start-up and when the user
// synchronises.
inline QString newerCopyTakenOver()
{
    return QStringLiteral("Загружена более новая конфигурация из папки синхронизации");
}

} // namespace Quorvel::SyncFolderTexts
