#include "storage/KeyStore.h"

#include "platform/XdgPaths.h"
#include "storage/KeyFileStore.h"
#include "storage/LayeredKeyStore.h"
#include "storage/SecretServiceKeyStore.h"

#include <QLoggingCategory>

namespace Quorvel {

Q_LOGGING_CATEGORY(lcKeyStore, "quorvel.keystore")

KeyStoreError::KeyStoreError(Code code, const QString &detail)
    : std::runtime_error(QStringLiteral("key store status %1%2")
                             .arg(int(code))
                             .arg(detail.isEmpty() ? QString() : QStringLiteral(": ") + detail)
                             .toStdString())
    , m_code(code)
    , m_detail(detail)
{
}

// Said in terms a user can act on. Only the desktop's keyring can be unavailable (locked, or the
// prompt refused), and "Пароли и ключи" is where it is unlocked; the store as a whole may be the
// key files where the session offers no keyring. The status code stays in what() for the logs.
QString KeyStoreError::description() const
{
    const QString reason = m_detail.isEmpty() ? QString() : QStringLiteral(": ") + m_detail;
    switch (m_code) {
    case itemNotFound:
        return QStringLiteral(
            "Ключ шифрования Quorvel не найден в хранилище ключей, а без него сохранённые данные не прочитать.");
    case duplicateItem:
        return QStringLiteral("В хранилище ключей уже есть ключ шифрования Quorvel с этим именем.");
    case notAvailable:
        return QStringLiteral(
            "Связка ключей не ответила или отказала%1. Откройте «Пароли и ключи» и разблокируйте связку «Вход».")
            .arg(reason);
    case invalidItemLength:
        return QStringLiteral("Ключ шифрования Quorvel в хранилище ключей повреждён%1.").arg(reason);
    case randomSourceFailed:
        return QStringLiteral("Не удалось получить случайные байты для нового ключа шифрования.");
    case userCanceled:
    case interactionNotAllowed:
    case internalError:
        break;
    }
    return QStringLiteral("Ошибка хранилища ключей Quorvel%1.").arg(reason);
}

KeyStore &KeyStore::session()
{
    static const std::unique_ptr<KeyStore> store = []() -> std::unique_ptr<KeyStore> {
        if (SecretServiceKeyStore::isOffered()) {
            qCDebug(lcKeyStore) << "Keeping keys in the desktop's Secret Service";
            return std::make_unique<LayeredKeyStore>(
                std::make_unique<SecretServiceKeyStore>(), std::make_unique<KeyFileStore>());
        }
        qCDebug(lcKeyStore) << "No Secret Service on the session bus; keeping keys in key files";
        return std::make_unique<KeyFileStore>();
    }();
    return *store;
}

} // namespace Quorvel
