#include "storage/KeyStore.h"

#include "platform/XdgPaths.h"
#include "storage/KeyFileStore.h"
#include "storage/LayeredKeyStore.h"
#include "storage/SecretServiceKeyStore.h"

#include <QLoggingCategory>

namespace Quorvel {

Q_LOGGING_CATEGORY(lcKeyStore, "quorvel.keystore")

namespace {

QString codeText(KeyStoreError::Code code)
{
    switch (code) {
    case KeyStoreError::itemNotFound:
        return QStringLiteral("ключ не найден");
    case KeyStoreError::duplicateItem:
        return QStringLiteral("ключ уже существует");
    case KeyStoreError::notAvailable:
        return QStringLiteral("хранилище ключей недоступно или заблокировано");
    case KeyStoreError::invalidItemLength:
        return QStringLiteral("сохранённый ключ имеет неверную длину");
    case KeyStoreError::randomSourceFailed:
        return QStringLiteral("не удалось получить случайные байты");
    case KeyStoreError::internalError:
        break;
    }
    return QStringLiteral("ошибка хранилища ключей");
}

} // namespace

KeyStoreError::KeyStoreError(Code code, const QString &detail)
    : std::runtime_error(QStringLiteral("key store status %1%2")
                             .arg(int(code))
                             .arg(detail.isEmpty() ? QString() : QStringLiteral(": ") + detail)
                             .toStdString())
    , m_code(code)
    , m_detail(detail)
{
}

QString KeyStoreError::description() const
{
    QString text
        = QStringLiteral("Не удалось получить ключ шифрования (%1, код %2)").arg(codeText(m_code)).arg(int(m_code));
    if (!m_detail.isEmpty())
        text += QStringLiteral(": ") + m_detail;
    return text + QLatin1Char('.');
}

KeyStore &KeyStore::session()
{
    static const std::unique_ptr<KeyStore> store = []() -> std::unique_ptr<KeyStore> {
        if (SecretServiceKeyStore::isOffered()) {
            qCInfo(lcKeyStore) << "Keeping keys in the desktop's Secret Service";
            return std::make_unique<LayeredKeyStore>(std::make_unique<SecretServiceKeyStore>(),
                std::make_unique<KeyFileStore>());
        }
        qCInfo(lcKeyStore) << "No Secret Service on the session bus; keeping keys in key files";
        return std::make_unique<KeyFileStore>();
    }();
    return *store;
}

} // namespace Quorvel
