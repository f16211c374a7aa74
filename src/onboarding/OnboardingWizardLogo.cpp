// The custom service's logo: picked in the image panel, copied into the application's icon folder.

#include "onboarding/OnboardingWizard.h"

#include "core/StoreErrors.h"
#include "model/ModelCodec.h"
#include "storage/CustomIconStore.h"
#include "storage/FilePanelService.h"

namespace Quorvel {

void OnboardingWizard::chooseCustomServiceIcon()
{
    if (!m_filePanels)
        return;
    std::optional<QString> picked;
    try {
        picked = m_filePanels->chooseImage();
    } catch (...) {
        m_customServiceError = QStringLiteral("Не удалось сохранить логотип: ") + describe(std::current_exception());
        emit changed();
        return;
    }
    if (!picked)
        return;
    // Only a regular file within the icon bound is read, so a pipe or a device cannot hold the
    // window; the copy is owner-only in an owner-only folder. A failure keeps the earlier choice.
    try {
        const QString folder = m_iconFolder.isEmpty() ? CustomIconStore::defaultFolder() : m_iconFolder;
        m_customServiceIconPath
            = CustomIconStore::store(*picked, folder, QStringLiteral("onboarding-") + formatUuid(QUuid::createUuid()));
        m_customServiceError.reset();
    } catch (const CustomIconError &error) {
        m_customServiceError = QStringLiteral("Не удалось сохранить логотип: ") + error.description();
    } catch (...) {
        m_customServiceError = QStringLiteral("Не удалось сохранить логотип: ") + describe(std::current_exception());
    }
    emit changed();
}

} // namespace Quorvel
