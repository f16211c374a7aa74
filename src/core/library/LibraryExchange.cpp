#include "LibraryExchange.h"

#include "LibraryPersistence.h"

#include "core/PoolWork.h"
#include "core/StoreErrors.h"
#include "core/StoreLog.h"
#include "core/library/BackupWorker.h"
#include "core/library/SyncFolderTexts.h"

#include "model/LibraryTextBounds.h"
#include "platform/Clock.h"
#include "platform/Preferences.h"
#include "storage/EncryptedICloudSyncService.h"
#include "storage/FilePanelService.h"
#include "storage/ICloudSyncError.h"
#include "storage/ICloudSyncOrdering.h"
#include "storage/LibraryFile.h"
#include "storage/ModeTemplateService.h"
#include "storage/StateRepository.h"

#include <QFileInfo>

#include <qcoro/qcorofuture.h>

#include <algorithm>
#include <stdexcept>

namespace Quorvel {

namespace {

const QString importRefusedText = QStringLiteral("Импорт отменён, библиотека не изменена. ");

// A store without a desktop has nowhere to show a panel: each one counts as cancelled.
class NoFilePanels final : public FilePanelService {
protected:
    std::optional<QString> choosePath(const FilePanelSettings &) override { return std::nullopt; }
};

// Once normalised, a copy without modes would leave the user only the first-run mode in place of
// every mode they have, so it is never taken over.
class SyncCopyWithoutModesError : public std::runtime_error {
public:
    SyncCopyWithoutModesError()
        : std::runtime_error("sync copy without modes")
    {
    }
};

const QString backupSavedText = QStringLiteral("Резервная копия сохранена: ");
const QString configurationSavedText = QStringLiteral("Конфигурация без истории сохранена: ");
const QString backupRestoredText = QStringLiteral("Библиотека восстановлена из ");
const QString importedNameSuffix = QStringLiteral(" — импорт");
const QString syncTurnedOffText
    = QStringLiteral("Синхронизация через папку синхронизации отключена. Зашифрованный файл оставлен в ней.");
const QString syncTurnedOnText = QStringLiteral("Зашифрованная синхронизация через папку синхронизации включена");
const QString syncTurnedOnWithCopyText
    = QStringLiteral("Синхронизация включена · загружена более новая версия из папки синхронизации");
const QString synchronisedText = QStringLiteral("Конфигурация синхронизирована с папкой синхронизации");
const QString alreadySynchronisedText = QStringLiteral("Конфигурация уже синхронизирована");
const QString copyWithoutModesText = QStringLiteral("Копия в папке синхронизации не содержит режимов и не загружена");

QString fileName(const QString &path)
{
    return QFileInfo(path).fileName();
}

QString localDate(const Clock &clock)
{
    return clock.now().toLocalTime().date().toString(u"yyyy-MM-dd");
}

QString describeStorageFailure(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const SyncCopyWithoutModesError &) {
        return copyWithoutModesText;
    } catch (...) {
        return describe(error);
    }
}

// Where the copy stands against the library. A library that never reached the state file is the
// first-run one, or one that could not be read: whatever its stamp says, the user's work is in
// the copy.
ICloudSyncOrdering::Order orderOfCopy(
    const PersistedState &copy, const PersistedState &library, bool libraryIsPersisted)
{
    const ICloudSyncOrdering::Order order = ICloudSyncOrdering::compare(copy, library);
    if (order == ICloudSyncOrdering::Order::ascending && !libraryIsPersisted && !copy.modes.isEmpty())
        return ICloudSyncOrdering::Order::descending;
    return order;
}

} // namespace

LibraryExchange::LibraryExchange(StoreContext &store, Host &host, Preferences &preferences, Clock &clock,
    std::shared_ptr<EncryptedICloudSyncService> syncCopy, QString dataDirectory, FilePanelService *filePanels,
    QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_host(host)
    , m_preferences(preferences)
    , m_clock(clock)
    , m_syncCopy(std::move(syncCopy))
    , m_dataDirectory(std::move(dataDirectory))
    , m_filePanels(filePanels)
    , m_iCloudSyncEnabled(m_preferences.value(PreferenceKeys::iCloudSyncEnabled))
{
}

FilePanelService &LibraryExchange::filePanels()
{
    static NoFilePanels none;
    return m_filePanels ? *m_filePanels : none;
}

OwnedTask<bool> LibraryExchange::exportBackup(QString passphrase)
{
    return exportSealedLibrary(m_store.library(), std::move(passphrase),
        QStringLiteral("Quorvel-") + localDate(m_clock) + QStringLiteral(".quorvelbackup"), backupSavedText);
}

OwnedTask<bool> LibraryExchange::exportConfiguration(QString passphrase)
{
    // What another machine needs to work the same way; what was done here stays here.
    PersistedState configuration = m_store.library();
    configuration.inbox.clear();
    configuration.history.clear();
    configuration.snapshots.clear();
    configuration.recentlyClosedTabs.clear();
    return exportSealedLibrary(std::move(configuration), std::move(passphrase),
        QStringLiteral("Quorvel-config-") + localDate(m_clock) + QStringLiteral(".quorvelbackup"),
        configurationSavedText);
}

OwnedTask<bool> LibraryExchange::exportSealedLibrary(
    PersistedState library, QString passphrase, QString suggestedName, QString savedText)
{
    if (m_runningBackupAction)
        co_return false;
    m_runningBackupAction = true;
    m_store.clearError(StoreErrorKind::backupExport);
    // Sealed before any panel, so an empty passphrase is refused without asking for a file.
    const BackupWorker::Outcome<QByteArray> sealed
        = co_await BackupWorker::seal(std::move(library), std::move(passphrase));

    std::exception_ptr error = sealed.error;
    std::optional<QString> path;
    if (!error) {
        try {
            path = filePanels().saveBackup(*sealed.value, suggestedName);
        } catch (...) {
            error = std::current_exception();
        }
    }
    m_runningBackupAction = false;
    if (error) {
        qCWarning(lcStore, "Backup export failed: %s", qPrintable(describe(error)));
        m_store.showError(describe(error), StoreErrorKind::backupExport);
        co_return false;
    }
    if (path)
        m_store.showToast(savedText + fileName(*path));
    co_return path.has_value();
}

OwnedTask<> LibraryExchange::importBackup(std::optional<QString> given, QString passphrase)
{
    if (m_runningBackupAction)
        co_return;
    m_runningBackupAction = true;
    m_store.clearError(StoreErrorKind::backupImport);

    const std::optional<QString> path = given ? std::move(given) : filePanels().chooseBackup();
    std::optional<PersistedState> restored;
    std::exception_ptr error;
    if (path) {
        const QFuture<BackupWorker::Outcome<PersistedState>> opening = BackupWorker::open(*path, std::move(passphrase));
        BackupWorker::Outcome<PersistedState> opened = co_await opening;
        error = opened.error;
        restored = std::move(opened.value);
    }
    m_runningBackupAction = false;
    if (error) {
        qCWarning(lcStore, "Backup import failed: %s", qPrintable(describe(error)));
        m_store.showError(describe(error), StoreErrorKind::backupImport);
        co_return;
    }
    if (!restored)
        co_return;

    const qsizetype textsCut = boundLibraryTexts(*restored);
    const quint64 point = m_host.takeImportPoint();
    const bool wasBlocked = m_host.persistenceBlocked();
    m_host.adoptLibrary(std::move(*restored));
    m_host.migrateSeedContent();
    m_host.rediscoverBrowsers();
    // A backup is how the user replaces a library that could not be read at start-up.
    m_host.setPersistenceBlocked(false);
    const ImportSave saved = co_await saveImport(StoreErrorKind::backupImport, point);
    if (!saved.kept) {
        m_host.setPersistenceBlocked(wasBlocked);
        m_host.rediscoverBrowsers();
        co_return;
    }
    error = saved.failure;
    if (!error)
        m_host.setLibraryPersisted(true);
    m_host.publishLibrary();
    if (error) {
        // The restored library stays in memory; undo brings the previous one back.
        qCWarning(lcStore, "State persistence failed: %s", qPrintable(describe(error)));
        m_store.showError(describe(error), StoreErrorKind::save);
        co_return;
    }
    // The library that could not be read is replaced on disk by this one.
    if (wasBlocked)
        m_store.clearError(StoreErrorKind::libraryUnreadable);
    m_store.showToast(withTextsCutNotice(backupRestoredText + fileName(*path), textsCut));
}

void LibraryExchange::exportModeTemplate(WorkMode mode)
{
    m_store.clearError(StoreErrorKind::templateExport);
    QString suggestedName = mode.name;
    suggestedName.replace(QLatin1Char('/'), QLatin1Char('-'));
    std::optional<QString> path;
    try {
        const QByteArray bytes
            = ModeTemplateService(m_clock, m_dataDirectory + QStringLiteral("/CustomIcons")).exportTemplate(mode);
        path = filePanels().saveTemplate(bytes, suggestedName + QStringLiteral(".quorvelmode"));
    } catch (...) {
        const QString description = describe(std::current_exception());
        qCWarning(lcStore, "Mode template export failed: %s", qPrintable(description));
        m_store.showError(description, StoreErrorKind::templateExport);
        return;
    }
    if (!path)
        return;
    m_store.showToast(QStringLiteral("Шаблон «") + mode.name + QStringLiteral("» сохранён"));
    qCInfo(lcStore, "Exported mode template to %s", qPrintable(fileName(*path)));
}

OwnedTask<> LibraryExchange::importModeTemplate(std::optional<QString> given)
{
    m_store.clearError(StoreErrorKind::templateImport);
    const std::optional<QString> path = given ? std::move(given) : filePanels().chooseTemplate();
    if (!path)
        co_return;
    // Read and decoded on a worker: a template may be tens of megabytes. The worker gets copies
    // of all it needs, the time included, so a store gone meanwhile leaves it nothing dangling.
    const QFuture<WorkOutcome<WorkMode>> reading = runInPool<WorkMode>(
        [path = *path, now = m_clock.now(), icons = QString(m_dataDirectory + QStringLiteral("/CustomIcons"))] {
            const ManualClock importedAt(now);
            return ModeTemplateService(importedAt, icons)
                .restore(FilePanelService::readChosen(path, FilePanelSettings::Document::modeTemplate));
        });
    WorkOutcome<WorkMode> read = co_await reading;
    if (read.error) {
        const QString description = describe(read.error);
        qCWarning(lcStore, "Mode template import failed: %s", qPrintable(description));
        m_store.showError(description, StoreErrorKind::templateImport);
        co_return;
    }
    WorkMode &mode = *read.value;
    const qsizetype textsCut = boundModeTexts(mode);
    // Looked at now: the library may have changed while the panel was open and the file was read.
    const bool nameTaken = std::any_of(m_store.library().modes.cbegin(), m_store.library().modes.cend(),
        [&](const WorkMode &other) { return other.name == mode.name; });
    if (nameTaken)
        mode.name += importedNameSuffix;

    const quint64 point = m_host.takeImportPoint();
    m_store.changeLibrary([&](PersistedState &library) { library.modes.append(mode); });
    const ImportSave saved = co_await saveImport(StoreErrorKind::templateImport, point);
    if (!saved.kept)
        co_return;
    if (saved.failure)
        m_host.reportSaveFailure(saved.failure);
    m_store.showToast(
        withTextsCutNotice(QStringLiteral("Импортирован режим «") + mode.name + QStringLiteral("»"), textsCut));
}

void LibraryExchange::setICloudSyncEnabled(bool enabled)
{
    m_preferences.setValue(PreferenceKeys::iCloudSyncEnabled, enabled);
    m_iCloudSyncEnabled = enabled;
    // Announced even when unchanged: the toggle that asked to turn sync on shows "on" until told.
    emit iCloudSyncEnabledChanged();
}

OwnedTask<> LibraryExchange::setICloudSync(bool enabled)
{
    m_store.clearError(StoreErrorKind::sync);
    if (!enabled) {
        setICloudSyncEnabled(false);
        m_store.showToast(syncTurnedOffText);
        co_return;
    }
    std::exception_ptr failure;
    bool tookOver = false;
    qsizetype textsCut = 0;
    try {
        co_await enableICloudSync(tookOver, textsCut);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        const QString description = describeStorageFailure(failure);
        qCWarning(lcStore, "iCloud sync failed: %s", qPrintable(description));
        setICloudSyncEnabled(false);
        m_store.showError(description, StoreErrorKind::sync);
        co_return;
    }
    m_store.showToast(withTextsCutNotice(tookOver ? syncTurnedOnWithCopyText : syncTurnedOnText, textsCut));
    setICloudSyncEnabled(true);
}

namespace {

enum class SyncFolder { mayBeMissing, mustExist };

// The sync copy read on a worker: it asks the keyring for the synchronised key, and the folder is
// looked for there too (a network or removable folder can take its time to answer). Throws what
// the read threw; the caller checks that the store is still there.
QCoro::Task<std::optional<PersistedState>> readSyncCopy(
    std::shared_ptr<EncryptedICloudSyncService> syncCopy, SyncFolder folder = SyncFolder::mayBeMissing)
{
    // Named: g++ 12 destroys a lambda temporary inside a co_await expression twice.
    const QFuture<WorkOutcome<std::optional<PersistedState>>> reading
        = runInPool<std::optional<PersistedState>>([syncCopy, folder]() -> std::optional<PersistedState> {
              if (folder == SyncFolder::mustExist && !syncCopy->isAvailable())
                  throw ICloudSyncError(ICloudSyncError::Code::unavailable);
              return syncCopy->load();
          });
    WorkOutcome<std::optional<PersistedState>> read = co_await reading;
    if (read.error)
        std::rethrow_exception(read.error);
    co_return std::move(*read.value);
}

} // namespace

OwnedTask<LibraryExchange::ImportSave> LibraryExchange::saveImport(StoreErrorKind kind, quint64 point)
{
    std::exception_ptr failure;
    try {
        co_await m_store.saveLibraryAwaited();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return ImportSave { true, nullptr };
    try {
        std::rethrow_exception(failure);
    } catch (const LibraryTooLargeError &tooLarge) {
        qCWarning(lcStore, "Import refused: %s", tooLarge.what());
        // The undo point the import took holds the library as it was before it.
        m_host.takeBackImport(point);
        m_store.showError(importRefusedText + tooLarge.description(), kind);
        co_return ImportSave {};
    } catch (...) {
        co_return ImportSave { true, failure };
    }
}

OwnedTask<> LibraryExchange::enableICloudSync(bool &tookOver, qsizetype &textsCut)
{
    // Stamped before the copy is read and weighed: turning sync on puts this computer's library in
    // the folder, unless the copy was written after this moment or the library here never reached
    // its file.
    stampLibrary();
    std::optional<PersistedState> copy = co_await readSyncCopy(m_syncCopy, SyncFolder::mustExist);
    if (copy
        && orderOfCopy(*copy, m_store.library(), m_host.libraryIsPersisted())
            == ICloudSyncOrdering::Order::descending) {
        tookOver = true;
        textsCut = co_await takeOverSyncCopy(std::move(*copy));
    } else {
        co_await writeLibraryAndSyncCopy();
    }
}

OwnedTask<> LibraryExchange::syncICloudNow()
{
    m_store.clearError(StoreErrorKind::sync);
    std::exception_ptr failure;
    QString done;
    try {
        std::optional<PersistedState> copy = co_await readSyncCopy(m_syncCopy);
        if (!copy) {
            stampLibrary();
            co_await writeLibraryAndSyncCopy();
            done = synchronisedText;
        } else {
            switch (orderOfCopy(*copy, m_store.library(), m_host.libraryIsPersisted())) {
            case ICloudSyncOrdering::Order::ascending: {
                const QFuture<SaveOutcome> copying = m_host.saveWithSyncCopy(true);
                const SaveOutcome copied = co_await copying;
                if (copied.syncCopyError)
                    std::rethrow_exception(copied.syncCopyError);
                if (copied.libraryError)
                    std::rethrow_exception(copied.libraryError);
                done = synchronisedText;
                break;
            }
            case ICloudSyncOrdering::Order::descending: {
                const qsizetype textsCut = co_await takeOverSyncCopy(std::move(*copy));
                done = withTextsCutNotice(SyncFolderTexts::newerCopyTakenOver(), textsCut);
                break;
            }
            case ICloudSyncOrdering::Order::same:
                done = alreadySynchronisedText;
                break;
            }
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        const QString description = describeStorageFailure(failure);
        qCWarning(lcStore, "iCloud sync failed: %s", qPrintable(description));
        m_store.showError(description, StoreErrorKind::sync);
        co_return;
    }
    m_store.showToast(done);
}

OwnedTask<qsizetype> LibraryExchange::takeOverSyncCopy(PersistedState copy)
{
    if (copy.modes.isEmpty())
        throw SyncCopyWithoutModesError();
    const qsizetype textsCut = boundLibraryTexts(copy);
    // No undo point: the copy is taken because it is the newer library, and an undo would put the
    // older one back (and, while sync is on, over the copy too). The save chain makes shortcuts,
    // hot keys, stamp and widget summary follow the new library.
    m_host.adoptLibrary(std::move(copy));
    if (m_host.persistenceBlocked()) {
        // The state file that could not be opened stays as it is; only memory follows the copy.
        m_host.updateHotKeys();
        m_host.publishLibrary();
        co_return textsCut;
    }
    co_await m_store.saveLibraryAwaited();
    m_host.setLibraryPersisted(true);
    co_return textsCut;
}

void LibraryExchange::stampLibrary()
{
    m_host.stampForSync();
    m_host.publishLibrary();
}

OwnedTask<> LibraryExchange::writeLibraryAndSyncCopy()
{
    // Through the writer, after whatever it still holds, so neither file goes back to an older
    // library.
    const QFuture<SaveOutcome> writing = m_host.saveWithSyncCopy(m_host.persistenceBlocked());
    const SaveOutcome written = co_await writing;
    if (written.libraryError)
        std::rethrow_exception(written.libraryError);
    if (written.syncCopyError)
        std::rethrow_exception(written.syncCopyError);
}

} // namespace Quorvel
