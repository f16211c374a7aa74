#pragma once

#include "switching/AddressOffer.h"

#include "model/Records.h"
#include "platform/OwnedTask.h"

#include <QString>

#include <functional>
#include <optional>

namespace Quorvel {

// What the failure in the store's lastError reports. Its message goes once an action of that
// kind succeeds later or the user starts another one; a failure of another kind stays meanwhile.
enum class StoreErrorKind {
    storageUnavailable, // the application's folder: nothing the user does clears it
    libraryUnreadable, // the state file read at start-up; a restored backup replaces it
    libraryRepaired, // a library without modes was replaced by the first-run one
    save,
    modeSwitch,
    capture,
    liveTab, // closing, fronting or putting to sleep a tab open in the browser
    backupExport, // backups and the configuration export
    backupImport,
    templateExport,
    templateImport,
    sync,
    connectorCheck,
    connectorInstall,
    onboarding,
    launchAtLogin,
};

// What the store's parts (the connections, the switch, the runtime services) may do with the
// library and the store's notices. The store implements it; a part never sees the rest of the
// store, so every change of the library still goes through the one path: an undo point, the
// change, the save.
class StoreContext {
public:
    virtual const PersistedState &library() const = 0;
    // The active mode; the first mode when the active identifier names none.
    virtual const WorkMode &activeMode() const = 0;
    // Whether the extension is connected and runs in the selected browser.
    virtual bool extensionServesSelectedBrowser() const = 0;
    // False while the library could not be read: nothing of it goes to the browser.
    virtual bool libraryIsOpen() const { return true; }
    // Whether the tab's browser id is one the present extension connection reported for it.
    virtual bool isReportedBrowserTab(const BrowserTab &tab) const = 0;
    // The present extension connection reported this browser id for a tab of the mode (a tab put
    // to sleep or woken may be renumbered); the tab's browserNativeID is the caller's to set.
    virtual void noteReportedBrowserTab(const QUuid &modeID, const QString &nativeID) = 0;
    virtual void takeUndoPoint() = 0;
    // Changes the library and publishes it at once; no undo point, no save.
    virtual void changeLibrary(const std::function<void(PersistedState &)> &change) = 0;
    // The save chain; a failure is reported by the store.
    virtual void saveLibrary() = 0;
    // The same, for a save no user action asked for: it never makes the keyring ask again.
    virtual void saveLibraryUnattended() { saveLibrary(); }
    // The same save, awaited: throws StatePersistenceError or the repository's error.
    virtual OwnedTask<> saveLibraryAwaited() = 0;

    // The switch's own undo step: it names the mode left, so that undo switches the browser back.
    // Returns the step's serial.
    virtual quint64 takeSwitchUndoPoint(const QUuid &leftModeID) = 0;
    // Takes the step out of the undo stack (a switch that failed, or one that nothing can undo).
    virtual void dropUndoPoint(quint64 serial) = 0;
    // Changes the libraries held by the undo steps taken after the step `serial`.
    virtual void changeUndoPointsAfter(quint64 serial, const std::function<void(PersistedState &)> &change) = 0;
    // A switch that undo started is done: its step is used up, and the user is told.
    virtual void finishSwitchBack(quint64 serial) = 0;

    virtual void showToast(const QString &text) = 0;
    // The error banner; showError puts the text in the toast as well.
    virtual void setError(const QString &text, StoreErrorKind kind) = 0;
    virtual void showError(const QString &text, StoreErrorKind kind) = 0;
    // Takes the banner away when it reports a failure of this kind.
    virtual void clearError(StoreErrorKind kind) = 0;
    // A switch's failure in the banner.
    virtual void setSwitchError(const QString &text) = 0;
    // The offer to store the addresses a switch's pages ended at, or none.
    virtual void setAddressOffer(std::optional<AddressOffer> offer) = 0;

protected:
    ~StoreContext() = default;
};

} // namespace Quorvel
