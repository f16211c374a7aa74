/*
 * Provides the error type for key stores and picks the store that this process uses. KeyStoreError
 * keeps a code and an optional detail: what() carries both for the logs, while description() words
 * the code for the user. KeyStore::session() chooses on the first call, depending on whether a
 * Secret Service is offered, and later calls return the same object.
 */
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

bool KeyStoreError::isRefusal() const
{
    // These are the codes whose user text suggests trying again; a missing or damaged key is not
    // among them.
    return m_code == userCanceled || m_code == interactionNotAllowed || m_code == notAvailable;
}

// Said in terms a user can act on: only the desktop's keyring refuses, and "Пароли и ключи"
// (Seahorse) is where it is unlocked. The keyring's own reason and the status code stay in what()
// for the logs.
QString KeyStoreError::description() const
{
    // Used only for a damaged key and for the general error. It brings its own colon, so "%1."
    // ends as ": detail." with a detail and as a plain "." without one.
    const QString reason = m_detail.isEmpty() ? QString() : QStringLiteral(": ") + m_detail;
    switch (m_code) {
    case itemNotFound:
        return QStringLiteral(
            "Ключ шифрования Quorvel не найден в хранилище ключей, а без него сохранённые данные не прочитать.");
    case duplicateItem:
        return QStringLiteral("В хранилище ключей уже есть ключ шифрования Quorvel с этим именем.");
    case interactionNotAllowed:
        return QStringLiteral("Связка ключей заблокирована: разблокируйте её в «Пароли и ключи» (связка «Вход») "
                              "и нажмите «Повторить».");
    case userCanceled:
        return QStringLiteral("Запрос пароля связки ключей был отменён, поэтому ключ шифрования Quorvel не получен. "
                              "Нажмите «Повторить» и введите пароль связки ключей.");
    case notAvailable:
        return QStringLiteral("Служба связки ключей не запущена или не отвечает. Войдите в сеанс, где работает "
                              "связка ключей (например, gnome-keyring), и нажмите «Повторить».");
    case invalidItemLength:
        return QStringLiteral("Ключ шифрования Quorvel в хранилище ключей повреждён%1.").arg(reason);
    case randomSourceFailed:
        return QStringLiteral("Не удалось получить случайные байты для нового ключа шифрования.");
    case internalError:
        // Shares the general text below with any value that has no case here.
        break;
    }
    return QStringLiteral("Ошибка хранилища ключей Quorvel%1.").arg(reason);
}

KeyStore &KeyStore::session()
{
    // A local static is initialised once even when threads race for the first call. The choice
    // then holds until the process ends: a Secret Service that starts later is not picked up.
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
