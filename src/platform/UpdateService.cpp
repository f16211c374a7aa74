#include "UpdateService.h"

namespace Quorvel {

UpdateService::UpdateService(const QString &feedURL, const QString &publicKey, QObject *parent)
    : QObject(parent)
    , m_configured(!feedURL.trimmed().isEmpty() && !publicKey.trimmed().isEmpty())
    , m_statusText(m_configured ? QStringLiteral("Автоматическая проверка обновлений включена.")
                                : QStringLiteral("Канал обновлений будет доступен в подписанной release-сборке."))
{
}

void UpdateService::checkForUpdates()
{
    // No updater program exists on this desktop yet, so even a configured service can only report
    // that it asked.
    setStatusText(m_configured ? QStringLiteral("Проверяем обновления…")
                               : QStringLiteral("В этой сборке не задан подписанный appcast."));
}

void UpdateService::setStatusText(const QString &text)
{
    if (m_statusText == text)
        return;
    m_statusText = text;
    emit statusTextChanged();
}

} // namespace Quorvel
