#include "platform/PreferencesFile.h"

#include "platform/PoolStart.h"
#include "platform/XdgPaths.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMutex>
#include <QPromise>
#include <QThreadPool>

Q_LOGGING_CATEGORY(lcPreferencesFile, "quorvel.preferences")

namespace {

// One thread of its own for the writes: a write waits for the disk, which the shared pool's
// threads, doing short work for Qt itself, should not.
QThreadPool *writerPool()
{
    static QThreadPool *pool = [] {
        auto *made = new QThreadPool;
        made->setMaxThreadCount(1);
        return made;
    }();
    return pool;
}

} // namespace

namespace Quorvel {

std::shared_ptr<PreferencesFile> PreferencesFile::open(const QString &path)
{
    static QMutex mutex;
    static QHash<QString, std::weak_ptr<PreferencesFile>> files;
    const QString name = QFileInfo(path).absoluteFilePath();
    const QMutexLocker locker(&mutex);
    if (std::shared_ptr<PreferencesFile> file = files.value(name).lock())
        return file;
    files.removeIf([](const auto &entry) { return entry.value().expired(); });
    std::shared_ptr<PreferencesFile> file(new PreferencesFile(name));
    files.insert(name, file);
    return file;
}

PreferencesFile::PreferencesFile(const QString &path)
    : m_path(path)
    , m_settings(path, QSettings::IniFormat)
{
    m_delay.setSingleShot(true);
    m_delay.setInterval(writeDelay);
    connect(&m_delay, &QTimer::timeout, this, &PreferencesFile::startWrite);
    connect(&m_watcher, &QFutureWatcherBase::finished, this, &PreferencesFile::waitForRunningWrite);
    // The last values reach the file when the application quits, not a moment later.
    if (QCoreApplication *application = QCoreApplication::instance())
        connect(application, &QCoreApplication::aboutToQuit, this, &PreferencesFile::flush);
}

PreferencesFile::~PreferencesFile()
{
    flush();
}

QString PreferencesFile::normalizedKey(const QString &key)
{
    if (!key.contains(u'/'))
        return key;
    return key.split(u'/', Qt::SkipEmptyParts).join(u'/');
}

QSettings *PreferencesFile::fileAsItIsNow()
{
    if (!m_currentTried) {
        m_currentTried = true;
        // QSettings keeps one copy per name of a file, and a name through the process's own root
        // is a name of its own; the path is resolved at each read, so the reader follows the file
        // when a writer replaces it. Reading takes no lock: writers replace the file whole.
        const QString root = QStringLiteral("/proc/self/root");
        if (QFileInfo(root).isDir())
            m_current = std::make_unique<QSettings>(root + m_path, QSettings::IniFormat);
        else
            qCWarning(
                lcPreferencesFile, "No second way into %s: reads during a write see it as it was", qPrintable(m_path));
    }
    return m_current.get();
}

QVariant PreferencesFile::value(const QString &key, Writers writers)
{
    const QString name = normalizedKey(key);
    if (const auto pending = m_pending.constFind(name); pending != m_pending.cend())
        return *pending;
    if (m_running.isValid()) {
        if (const auto writing = m_writing.constFind(name); writing != m_writing.cend())
            return *writing;
        if (writers == Writers::otherProcessesToo) {
            if (QSettings *current = fileAsItIsNow()) {
                current->sync();
                return current->value(name);
            }
        }
        return m_snapshot.value(name);
    }
    // Picks up what another process (an intent, a second instance's settings) wrote.
    m_settings.sync();
    return m_settings.value(name);
}

void PreferencesFile::write(const QString &key, const QVariant &value)
{
    m_pending.insert(normalizedKey(key), value);
    if (!QAbstractEventDispatcher::instance(thread())) {
        // No event loop will ever run the delay here.
        flush();
        return;
    }
    if (!m_running.isValid() && !m_delay.isActive())
        m_delay.start();
}

bool PreferencesFile::writeFile(const QString &path, const Changes &changes)
{
    // QSettings replaces the file through a temporary file that takes the permissions of the file
    // it replaces, or the umask's when there is none; the file holds the device id and pending
    // intents, so it exists owner-only before QSettings writes a byte. A failure here shows as a
    // failed sync below.
    XdgPaths::ensurePrivateDirectory(QFileInfo(path).absolutePath());
    XdgPaths::ensurePrivateFile(path);
    // A fresh object each time: QSettings never clears an error once set. It shares the
    // process's in-memory copy of the file, so values a failed write could not store are still
    // there and go along with these.
    QSettings settings(path, QSettings::IniFormat);
    for (auto change = changes.cbegin(); change != changes.cend(); ++change) {
        if (change.value().isValid())
            settings.setValue(change.key(), change.value());
        else
            settings.remove(change.key());
    }
    settings.sync();
    return settings.status() == QSettings::NoError;
}

void PreferencesFile::startWrite()
{
    if (m_pending.isEmpty() || m_running.isValid())
        return;
    // Reads go to these while the worker holds the file.
    m_settings.sync();
    m_snapshot.clear();
    const QStringList keys = m_settings.allKeys();
    for (const QString &key : keys)
        m_snapshot.insert(key, m_settings.value(key));
    m_writing = std::exchange(m_pending, {});

    auto promise = std::make_shared<QPromise<bool>>();
    m_running = promise->future();
    promise->start();
    // The watcher reports back on this thread once the write has ended; the worker itself never
    // touches this object, which may be gone by then.
    m_watcher.setFuture(m_running);
    startInPool(*writerPool(), [promise, path = m_path, changes = m_writing] {
        promise->addResult(writeFile(path, changes));
        promise->finish();
    });
}

void PreferencesFile::waitForRunningWrite()
{
    if (!m_running.isValid())
        return;
    m_running.waitForFinished();
    const bool succeeded = m_running.resultCount() > 0 && m_running.result();
    m_running = {};
    m_writing.clear();
    m_snapshot.clear();
    writeFinished(succeeded);
}

void PreferencesFile::writeFinished(bool succeeded)
{
    ++m_fileWrites;
    m_lastWriteSucceeded = succeeded;
    if (!succeeded)
        qCWarning(lcPreferencesFile, "Preferences could not be written: %s", qPrintable(m_path));
    if (!m_pending.isEmpty() && !m_delay.isActive())
        m_delay.start();
}

bool PreferencesFile::flush()
{
    m_delay.stop();
    waitForRunningWrite();
    m_delay.stop();
    if (m_pending.isEmpty())
        return m_lastWriteSucceeded;
    const Changes changes = std::exchange(m_pending, {});
    writeFinished(writeFile(m_path, changes));
    return m_lastWriteSucceeded;
}

} // namespace Quorvel
