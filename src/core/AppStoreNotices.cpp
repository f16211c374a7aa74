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
        setLastError(QString(), m_lastErrorKind);
}

} // namespace Quorvel
