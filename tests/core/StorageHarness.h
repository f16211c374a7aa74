#pragma once

// Stores as separate machines: each has its own application folder, preferences, state key and
// clock, while all share the test's sync folder and its synchronised key, as two computers linked
// to one sync client would. The panels answer from a script into the test's temporary HOME.

#include "StoreHarness.h"

#include "model/WidgetSummary.h"
#include "storage/EncryptedBackupService.h"
#include "storage/FilePanelService.h"
#include "storage/RandomSource.h"

#include <QDir>
#include <QFile>
#include <QSemaphore>
#include <QThreadPool>

#include <qcoro/qcorotask.h>

namespace QuorvelTest {

const QString emptyPassphraseText = QStringLiteral("Введите пароль для резервной копии.");
const QString wrongPassphraseText = QStringLiteral("Резервная копия повреждена или введён неверный пароль.");
const QString nothingToUndoText = QStringLiteral("Нечего отменять");

inline QString panelFolder()
{
    const QString folder = homeDirectory() + QStringLiteral("/Documents");
    QDir().mkpath(folder);
    return folder;
}

inline QString panelPath(const QString &name)
{
    return panelFolder() + QLatin1Char('/') + name;
}

inline void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
}

// The sync folder's copy as any machine reads it; nothing when there is none.
inline std::optional<PersistedState> syncCopy()
{
    LibraryPersistence::waitForEveryWriter();
    return EncryptedICloudSyncService().load();
}

// The global thread pool cut to one thread, which the test holds until open(): work handed to
// the pool meanwhile waits, so an action's worker cannot finish before its coroutine awaits it,
// whichever thread the scheduler favours. The destructor opens it and puts the pool back.
class HeldPool {
public:
    HeldPool()
        : m_pool(*QThreadPool::globalInstance())
    {
        m_pool.waitForDone();
        m_threads = m_pool.maxThreadCount();
        m_pool.setMaxThreadCount(1);
        m_pool.start([this] {
            m_held.release();
            m_gate.acquire();
        });
        m_held.acquire();
    }
    ~HeldPool()
    {
        open();
        m_pool.waitForDone();
        m_pool.setMaxThreadCount(m_threads);
    }
    HeldPool(const HeldPool &) = delete;
    HeldPool &operator=(const HeldPool &) = delete;

    void open()
    {
        if (!m_opened) {
            m_opened = true;
            m_gate.release();
        }
    }

private:
    QThreadPool &m_pool;
    int m_threads = 0;
    QSemaphore m_held;
    QSemaphore m_gate;
    bool m_opened = false;
};

inline void linkSyncFolder()
{
    QDir().mkpath(syncRoot());
}

inline bool sameLibrary(const PersistedState &first, const PersistedState &second)
{
    return encodeLibrary(first) == encodeLibrary(second);
}

// A backup of library in the panels' folder.
inline QString writeBackupFile(const QString &name, const PersistedState &library, const QString &passphrase)
{
    const QString path = panelPath(name);
    writeFile(path, EncryptedBackupService().exportBackup(library, passphrase));
    return path;
}

inline QStringList modeNames(const PersistedState &library)
{
    QStringList names;
    for (const WorkMode &mode : library.modes)
        names.append(mode.name);
    return names;
}

class Machine {
public:
    explicit Machine(const QString &name, char keyByte = 'k')
        : m_folder(homeDirectory() + QStringLiteral("/machines/") + name)
        , m_stateKey(32, keyByte)
        , preferences(m_folder + QStringLiteral("/Quorvel.conf"))
    {
        QDir().mkpath(dataDirectory());
        // Onboarding is done, so the runtime and its hot keys are up.
        preferences.setValue(PreferenceKeys::onboardingVersion, 2);
    }

    QString dataDirectory() const { return m_folder + QStringLiteral("/data"); }
    QString stateFile() const { return dataDirectory() + QLatin1Char('/') + JSONStateRepository::fileName(); }

    JSONStateRepository repository(std::optional<QByteArray> key = std::nullopt) const
    {
        return JSONStateRepository(
            stateFile(), [key = key.value_or(m_stateKey)](KeyAccess) { return key; }, RandomSource::system(),
            fileLimit);
    }

    // The decrypted state file. Each file is read once the store's writers are done.
    std::optional<PersistedState> storedLibrary() const
    {
        LibraryPersistence::waitForEveryWriter();
        return repository().load();
    }
    QByteArray stateBytes() const
    {
        LibraryPersistence::waitForEveryWriter();
        QFile file(stateFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    std::optional<WidgetSummary> widgetSummary() const
    {
        LibraryPersistence::waitForEveryWriter();
        QFile file(dataDirectory() + QLatin1Char('/') + WidgetSummary::fileName());
        return file.open(QIODevice::ReadOnly) ? WidgetSummary::fromJson(file.readAll()) : std::nullopt;
    }

    QStringList hotKeyModes() const
    {
        QStringList names;
        if (!hotKeys.registered.isEmpty()) {
            for (const WorkMode &mode : hotKeys.registered.last())
                names.append(mode.name);
        }
        return names;
    }

    ~Machine()
    {
        // Its writer finishes before the next test's files are there.
        store.reset();
        LibraryPersistence::waitForEveryWriter();
    }

    AppStore &start()
    {
        AppStoreServices services;
        services.preferences = &preferences;
        services.clock = &clock;
        services.repository = std::make_unique<JSONStateRepository>(repository());
        services.dataDirectory = dataDirectory();
        services.hotKeys = &hotKeys;
        services.filePanels = &panels;
        services.discoverBrowsers = [](BrowserKind selected) {
            QList<BrowserConnection> found;
            for (const EnumCase<BrowserKind> &kind : enumCases<BrowserKind>()) {
                BrowserConnection connection;
                connection.kind = kind.value;
                connection.isSelected = kind.value == selected;
                found.append(connection);
            }
            return found;
        };
        store = std::make_unique<AppStore>(std::move(services));
        store->bootstrap();
        settleRefreshes(*store);
        store->waitForPendingSaves();
        return *store;
    }

    // How many undo points the store holds; takes them all, so call it last.
    int drainUndo()
    {
        int depth = 0;
        for (;;) {
            store->undo();
            if (store->toast() == nothingToUndoText)
                return depth;
            ++depth;
        }
    }

private:
    QString m_folder;
    QByteArray m_stateKey;

public:
    // The state file's bound, for saving and loading alike; set before start().
    qint64 fileLimit = JSONStateRepository::largestFile;
    ManualClock clock;
    Preferences preferences;
    RecordingHotKeys hotKeys;
    ScriptedFilePanelService panels;
    std::unique_ptr<AppStore> store;
};

} // namespace QuorvelTest
