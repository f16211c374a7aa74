/*
 * Passes the user's choice to the desktop's setting, then reads that setting back, so the flag
 * follows the result and not the request.
 */
#include "LaunchAtLoginToggle.h"

#include "core/StoreContext.h"
#include "core/StoreErrors.h"
#include "core/StorePorts.h"

namespace Quorvel {

LaunchAtLoginToggle::LaunchAtLoginToggle(StoreContext &store, LaunchAtLogin &launchAtLogin, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_launchAtLogin(launchAtLogin)
    , m_enabled(launchAtLogin.isEnabled())
{
}

void LaunchAtLoginToggle::setEnabled(bool enabled)
{
    // An error left by an earlier attempt goes first, so only this attempt's outcome shows.
    m_store.clearError(StoreErrorKind::launchAtLogin);
    QString failure;
    try {
        m_launchAtLogin.setEnabled(enabled);
    } catch (...) {
        failure = describe(std::current_exception());
    }
    // Read after a failure too: if turning on throws and the desktop still says off, the flag
    // stays false.
    const bool holds = m_launchAtLogin.isEnabled();
    if (holds != m_enabled || !failure.isEmpty()) {
        m_enabled = holds;
        emit enabledChanged();
    }
    if (failure.isEmpty())
        m_store.showToast(enabled ? QStringLiteral("Quorvel будет запускаться при входе")
                                  : QStringLiteral("Запуск при входе отключён"));
    else
        m_store.showError(failure, StoreErrorKind::launchAtLogin);
}

} // namespace Quorvel
