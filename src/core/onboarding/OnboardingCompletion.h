#pragma once

#include "model/Records.h"
#include "platform/OwnedTask.h"

#include <QFuture>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>

namespace Quorvel {

class Clock;
class Preferences;
class StoreContext;
struct SaveOutcome;

// The end of onboarding: the wizard's configuration replaces the library as one verified step
// (saved, read back and compared), or the library is kept as it is. Either way the runtime starts
// once the library is on disk.
class OnboardingCompletion : public QObject {
    Q_OBJECT

public:
    // What the end of onboarding needs of the store beyond its parts' context.
    class Host {
    public:
        virtual bool libraryIsPersisted() const = 0;
        virtual void setLibraryPersisted(bool value) = 0;
        // An undo point that may be taken back; its serial names it.
        virtual quint64 takeUndoPoint() = 0;
        // The library in place of the one in memory, published at once.
        virtual void replaceLibrary(PersistedState library) = 0;
        // The save chain's steps, then the writer; throws when the chain refuses the save. The
        // library read back from the file comes with the outcome when asked for.
        virtual QFuture<SaveOutcome> saveAwaited(bool readBack) = 0;
        virtual void rediscoverBrowsers() = 0;
        virtual void activateRuntime() = 0;

    protected:
        ~Host() = default;
    };

    OnboardingCompletion(StoreContext &store, Host &host, Preferences &preferences, const Clock &clock);

    // A stored library replaced here can be brought back with undo while the application runs.
    // True once the library is on disk and read back; false when refused (the message is in the
    // store's error). Ends with no answer when this object goes away meanwhile.
    OwnedTask<bool> complete(QList<WorkMode> modes, BrowserKind selectedBrowser,
        QHash<QUuid, QString> windowAssignments, QList<AutomationRule> automations);
    // Saved unchanged: no mode, rule or window binding touched.
    OwnedTask<bool> completeKeepingLibrary();

private:
    OwnedTask<SaveOutcome> saveAndWait(bool readBack);

    StoreContext &m_store;
    Host &m_host;
    Preferences &m_preferences;
    const Clock &m_clock;
};

} // namespace Quorvel
