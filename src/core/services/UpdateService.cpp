/*
 * Keeps a fixed status text that a manual check swaps for another, then notifies.
 */
#include "UpdateService.h"

namespace Quorvel {

UpdateService::UpdateService(QObject *parent)
    : QObject(parent)
    , m_statusText(QStringLiteral("Канал обновлений будет доступен в подписанной release-сборке."))
{
}

void UpdateService::checkForUpdates()
{
    m_statusText = QStringLiteral("В этой сборке не задан подписанный appcast.");
    // Emitted on a repeated check too, though the text is then unchanged.
    emit statusTextChanged();
}

} // namespace Quorvel
