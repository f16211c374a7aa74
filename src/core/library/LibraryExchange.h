#pragma once

#include "core/StoreContext.h"
#include "model/Records.h"
#include "platform/OwnedTask.h"

#include <QFuture>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <exception>
#include <memory>
#include <optional>

namespace Quorvel {

class Clock;
class EncryptedICloudSyncService;
class FilePanelService;
class Preferences;
struct SaveOutcome;

// Backups, the configuration export, mode templates and the sync folder: the actions that carry
// the whole library out of the application and back in. None throws: each ends in a toast, and in
// the error banner as well on failure. The panels are modal. Reading a picked file and key
// derivation run on a worker thread; one backup action runs at a time, and a call while one runs
// is ignored. An import that would make the library larger than its files hold is refused whole.
class LibraryExchange : public QObject {
    Q_OBJECT

public:
    // What saving an import came to. When the library would be larger than its files hold, the
    // import was taken back whole and the refusal shown: kept is false. Any other failure of the
    // save is left for the caller to report.
    struct ImportSave {
        bool kept = false;
        std::exception_ptr failure;
    };

    // What an import or a sync copy that replaces the library needs of the store beyond the
    // edits' context: the library replaced the way start-up takes one in, and the save chain's
    // awaited steps.
    class Host {
    public:
        // An undo point that saveImport may take back; its serial names it.
        virtual quint64 takeImportPoint() = 0;
        // The library from outside in place of the one in memory, repaired as one read at
        // start-up; published by the save that follows.
        virtual void adoptLibrary(PersistedState library) = 0;
        virtual void migrateSeedContent() = 0;
        virtual void rediscoverBrowsers() = 0;
        // The library could not be read at start-up, so nothing is written over its file.
        virtual bool persistenceBlocked() const = 0;
        virtual void setPersistenceBlocked(bool blocked) = 0;
        virtual bool libraryIsPersisted() const = 0;
        virtual void setLibraryPersisted(bool value) = 0;
        virtual void updateHotKeys() = 0;
        virtual void publishLibrary() = 0;
        // Puts back the library an import's undo point holds, with its hot keys.
        virtual void takeBackImport(quint64 point) = 0;
        // The message of a save that failed.
        virtual void reportSaveFailure(std::exception_ptr failure) = 0;
        virtual void stampForSync() = 0;
        // The library and the sync copy through the writer, in its order; the caller reports the
        // copy's failure itself.
        virtual QFuture<SaveOutcome> saveWithSyncCopy(bool syncCopyOnly) = 0;

    protected:
        ~Host() = default;
    };

    // filePanels may be null: then every panel is cancelled.
    LibraryExchange(StoreContext &store, Host &host, Preferences &preferences, Clock &clock,
        std::shared_ptr<EncryptedICloudSyncService> syncCopy, QString dataDirectory, FilePanelService *filePanels,
        QObject *parent = nullptr);

    FilePanelService &filePanels();
    bool isRunningBackupAction() const { return m_runningBackupAction; }
    bool iCloudSyncEnabled() const { return m_iCloudSyncEnabled; }

    // Whether a file was written.
    OwnedTask<bool> exportBackup(QString passphrase);
    OwnedTask<bool> exportConfiguration(QString passphrase);
    // The imports, from the given file or, without one, from the file the user picks in a panel.
    OwnedTask<> importBackup(std::optional<QString> given, QString passphrase);
    void exportModeTemplate(WorkMode mode);
    OwnedTask<> importModeTemplate(std::optional<QString> given);
    OwnedTask<> setICloudSync(bool enabled);
    OwnedTask<> syncICloudNow();

Q_SIGNALS:
    // Also when unchanged: the toggle that asked to turn sync on shows "on" until told.
    void iCloudSyncEnabledChanged();

private:
    OwnedTask<bool> exportSealedLibrary(
        PersistedState library, QString passphrase, QString suggestedName, QString savedText);
    void setICloudSyncEnabled(bool enabled);
    // Saves what an import has just brought in, after its undo point.
    OwnedTask<ImportSave> saveImport(StoreErrorKind kind, quint64 point);
    // tookOver and textsCut say whether the copy took the library's place and how many of its
    // texts were cut on the way in.
    OwnedTask<> enableICloudSync(bool &tookOver, qsizetype &textsCut);
    // Returns how many of the copy's texts were cut (boundLibraryTexts).
    OwnedTask<qsizetype> takeOverSyncCopy(PersistedState copy);
    void stampLibrary();
    // Writes the library as it is stamped now, and the copy from it.
    OwnedTask<> writeLibraryAndSyncCopy();

    StoreContext &m_store;
    Host &m_host;
    Preferences &m_preferences;
    Clock &m_clock;
    // Shared with the reads on a worker, which may outlive this object.
    std::shared_ptr<EncryptedICloudSyncService> m_syncCopy;
    QString m_dataDirectory;
    FilePanelService *m_filePanels = nullptr;
    bool m_runningBackupAction = false;
    bool m_iCloudSyncEnabled = false;
};

} // namespace Quorvel
