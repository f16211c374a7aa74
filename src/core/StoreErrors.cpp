/*
 * Turns exceptions into the Russian text a user sees. Two error types carry a Kind, from which
 * description() picks the sentence, while what() stays a fixed English text. For an arbitrary
 * exception pointer, describe() tries a fixed list of types in order, and the first one that
 * matches supplies its own description(). Whatever matches none of them gets a generic text. The
 * keyring check rethrows its pointer in the same way.
 */
#include "StoreErrors.h"

#include "core/services/LaunchAtLoginService.h"

#include "connectors/BrowserAdapterError.h"
#include "connectors/BrowserWindowSwitchError.h"
#include "connectors/ChromeAutomationError.h"
#include "connectors/ChromeConnectorInstaller.h"
#include "connectors/NativeBridgeError.h"
#include "connectors/NativeFrame.h"
#include "model/BoundedText.h"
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
    // Reached only if the kind holds a value outside the enum. With no default case, a compiler
    // can warn when a new kind has no text here.
    return {};
}

ModeSwitchError::ModeSwitchError(Kind kind)
    : std::runtime_error("mode switch error")
    , m_kind(kind)
{
}

// Fills in the name and size that description() prints. The plain constructor with this kind would
// leave an empty name and a size of 0.
ModeSwitchError ModeSwitchError::planTooLarge(const QString &modeName, qint64 planSize)
{
    ModeSwitchError error(Kind::planTooLarge);
    error.m_modeName = modeName;
    error.m_planSize = planSize;
    return error;
}

QString ModeSwitchError::description() const
{
    switch (m_kind) {
    case Kind::modeDeleted:
        return QStringLiteral("Режим удалён во время переключения");
    case Kind::planTooLarge:
        // The three values go into one arg() call, which replaces them in a single pass. A mode
        // name containing "%2" therefore stays as typed instead of taking the size.
        return QStringLiteral("Режим «%1» не открыт: его вкладки занимают %2, а браузеру можно передать не больше %3. "
                              "В режиме слишком много вкладок или слишком длинные адреса: разделите его на несколько "
                              "режимов или удалите вкладки с длинными адресами.")
            .arg(boundedText(m_modeName, quotedNameLimit), LibraryFile::sizeText(m_planSize),
                LibraryFile::sizeText(NativeFrame::maximumPayloadLength));
    }
    return {};
}

namespace {

// Declared without a body: only the two specialisations below can be used.
template<typename... Errors> struct Describer;

// Ends the recursion once the type list is used up.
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

// Rethrows the pointer against one type and hands it to the rest of the list on a miss. A
// ModeSwitchError, for example, misses StatePersistenceError at the first level and matches at the
// second.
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
    // Rethrowing a null pointer is undefined behaviour, so no error gives an empty text.
    if (!error)
        return {};
    // Derived types before their bases (FileTooLargeError is a FileError, for one).
    return Describer<StatePersistenceError, ModeSwitchError, LaunchAtLoginError, NativeBridgeError, BrowserAdapterError,
        BrowserWindowSwitchError, ChromeAutomationError, ConnectorInstallError, ICloudSyncError, BackupError,
        ModeTemplateError, ModeTemplateTooLargeError, LibraryTooLargeError, KeyStoreError, CryptoError, DecodingError,
        EncodingError, FileError, RandomSourceError>::of(error);
}

bool isKeyringRefusal(std::exception_ptr error)
{
    if (!error)
        return false;
    try {
        std::rethrow_exception(error);
    } catch (const KeyStoreError &keyring) {
        // A keyring error alone is not enough: its own isRefusal() decides, and other error types
        // answer false.
        return keyring.isRefusal();
    } catch (...) {
        return false;
    }
}

} // namespace Quorvel
