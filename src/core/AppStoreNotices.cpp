#include "AppStore.h"

namespace Quorvel {

void AppStore::dismissToast(const QString &shownText)
{
    // A newer message put in meanwhile keeps its own time on screen.
    if (m_toast.isEmpty() || m_toast != shownText)
        return;
    setToast(QString());
}

void AppStore::dismissLastError()
{
    if (!m_lastError.isEmpty())
        setLastError(QString());
}

void AppStore::dismissPendingAutomation()
{
    if (!m_pendingAutomation)
        return;
    m_pendingAutomation.reset();
    emit pendingAutomationChanged();
}

} // namespace Quorvel
