#pragma once

#include <QFuture>
#include <QFutureWatcher>
#include <QHash>
#include <QObject>
#include <QSettings>
#include <QString>
#include <QTimer>
#include <QVariant>

#include <chrono>
#include <memory>

namespace Quorvel {

// One preferences file as this process sees it, shared by every Preferences object over the same
// path (the layer's private half). A write is in effect in the process at once; the file is
// written later, once for all the writes of that moment: a slider drag writes the file a few
// times, not once per step. The file is written on a worker thread, atomically (QSettings replaces
// it through a temporary file under its lock file, as every other writer of it does), so readers
// in other processes see either the old or the new file, and the interface never waits for the
// disk. Everything but that write happens on the thread that opened the file.
class PreferencesFile : public QObject {
    Q_OBJECT

public:
    // How long a write waits for the writes that follow it. Other processes see a value within
    // this delay plus one write of the file.
    static constexpr std::chrono::milliseconds writeDelay { 400 };

    // The one object for path in this process, made on first use.
    static std::shared_ptr<PreferencesFile> open(const QString &path);
    // Writes what is still pending before it goes.
    ~PreferencesFile() override;

    QString path() const { return m_path; }

    // Who writes a key: this process alone, or other processes too (an intent leaves a request
    // or pauses the management).
    enum class Writers { thisProcess, otherProcessesToo };

    // What a read sees: this process's unwritten values first, then the file as it is now (read
    // again when another process changed it). While a write of the file runs, keys only this
    // process writes read the file as it was when that write began; keys other processes write
    // still read the file as it is now, so that a request left meanwhile is not missed. Invalid
    // when the key is absent.
    QVariant value(const QString &key, Writers writers = Writers::thisProcess);
    bool contains(const QString &key) { return value(key).isValid(); }

    // True from the moment a write of the file is handed to the worker until this object hears
    // that it ended.
    bool isWriting() const { return m_running.isValid(); }

    // An invalid value removes the key.
    void write(const QString &key, const QVariant &value);
    // Writes everything pending now and waits for it; false when the file could not be written.
    bool flush();

    // False after the last write of the file failed.
    bool lastWriteSucceeded() const { return m_lastWriteSucceeded; }
    // How many times this process wrote the file.
    quint64 fileWrites() const { return m_fileWrites; }

private:
    using Changes = QHash<QString, QVariant>;

    explicit PreferencesFile(const QString &path);

    // QSettings reads "a//b", "/a/b" and "a/b" as one key; the pending values are kept under the
    // same name so that a read finds them whichever way the key is written.
    static QString normalizedKey(const QString &key);
    // Replaces the file with what it holds now plus changes. Runs on a worker or, when flushing, on
    // the caller's thread.
    static bool writeFile(const QString &path, const Changes &changes);

    void startWrite();
    void writeFinished(bool succeeded);
    void waitForRunningWrite();
    // The file as it is on disk now, read apart from m_settings; null where it cannot be.
    QSettings *fileAsItIsNow();

    const QString m_path;
    // Read on this object's thread while no write runs. QSettings shares one in-memory copy per
    // file between all its objects in a process and locks it while a write runs, so this one is
    // left alone meanwhile: reads go to m_snapshot then.
    QSettings m_settings;
    Changes m_pending;
    // What the running write is putting on disk, and the file as it was when it began.
    Changes m_writing;
    Changes m_snapshot;
    // The same file under another name of it, which QSettings keeps as a copy of its own: reading
    // it never waits for the worker's write, which holds the shared copy of m_settings meanwhile.
    std::unique_ptr<QSettings> m_current;
    bool m_currentTried = false;
    QFuture<bool> m_running;
    QFutureWatcher<bool> m_watcher;
    QTimer m_delay;
    bool m_lastWriteSucceeded = true;
    quint64 m_fileWrites = 0;
};

} // namespace Quorvel
