#include "StoreErrors.h"

#include "core/services/LaunchAtLoginService.h"

#include "connectors/BrowserAdapterError.h"
#include "connectors/BrowserWindowSwitchError.h"
#include "connectors/ChromeAutomationError.h"
#include "connectors/ChromeConnectorInstaller.h"
#include "connectors/NativeBridgeError.h"
#include "model/ModelCodec.h"
#include "platform/AtomicFile.h"
#include "storage/AesGcm.h"
#include "storage/BackupError.h"
#include "storage/ICloudSyncError.h"
#include "storage/KeyStore.h"
#include "storage/LibraryFile.h"
#include "storage/ModeTemplateService.h"
#include "storage/RandomSource.h"

namespace Quorvel {

StatePersistenceError::StatePersistenceError(Kind kind)
    : std::runtime_error("state persistence error")
    , m_kind(kind)
{
}

QString StatePersistenceError::description() const
{
    switch (m_kind) {
    case Kind::blockedAfterReadFailure:
        return QStringLiteral("Сохранение заблокировано, чтобы не перезаписать нерасшифрованные данные.");
    case Kind::verificationFailed:
        return QStringLiteral(
            "Проверка сохранённой конфигурации не прошла. Онбординг не завершён, исходная библиотека сохранена.");
    case Kind::notLoadedYet:
        return QStringLiteral("Библиотека ещё не загружена: сохранение отложено, чтобы не перезаписать её.");
    }
    return {};
}

ModeSwitchError::ModeSwitchError(Kind kind)
    : std::runtime_error("mode switch error")
    , m_kind(kind)
{
}

QString ModeSwitchError::description() const
{
    switch (m_kind) {
    case Kind::modeDeleted:
        return QStringLiteral("Режим удалён во время переключения");
    }
    return {};
}

namespace {

template<typename... Errors> struct Describer;

template<> struct Describer<> {
    static QString of(std::exception_ptr error)
    {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception &other) {
            return QStringLiteral("Непредвиденная ошибка: %1").arg(QString::fromLocal8Bit(other.what()));
        } catch (...) {
            return QStringLiteral("Непредвиденная ошибка.");
        }
    }
};

template<typename Error, typename... Rest> struct Describer<Error, Rest...> {
    static QString of(std::exception_ptr error)
    {
        try {
            std::rethrow_exception(error);
        } catch (const Error &known) {
            return known.description();
        } catch (...) {
            return Describer<Rest...>::of(error);
        }
    }
};

} // namespace

QString describe(std::exception_ptr error)
{
    if (!error)
        return {};
    // Derived types before their bases (FileTooLargeError is a FileError, for one).
    return Describer<StatePersistenceError, ModeSwitchError, LaunchAtLoginError, NativeBridgeError, BrowserAdapterError,
        BrowserWindowSwitchError, ChromeAutomationError, ConnectorInstallError, ICloudSyncError, BackupError,
        ModeTemplateError, ModeTemplateTooLargeError, LibraryTooLargeError, KeyStoreError, CryptoError, DecodingError,
        EncodingError, FileError, RandomSourceError>::of(error);
}

} // namespace Quorvel
