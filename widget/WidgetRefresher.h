#pragma once

#include "QuorvelWidgetProvider.h"

#include <QFileSystemWatcher>
#include <QObject>
#include <QTimer>

#include <memory>

namespace Quorvel {

class ClockTimer;

// Keeps the widget's timeline current. The summary's folder is watched, not the file: the
// application replaces the file by renaming a new one over it, and a watch on the old file ends
// with it. Until the folder exists its nearest existing ancestor is watched. A change is read a
// moment later, once a burst of changes has settled. The provider's reload time stays as a
// fallback for changes a watch misses, re-armed after every read.
class WidgetRefresher : public QObject {
    Q_OBJECT

public:
    enum class Watch { folder, timerOnly };

    WidgetRefresher(const QuorvelWidgetProvider &provider, Clock &clock, QString directory, Watch watch = Watch::folder,
        QObject *parent = nullptr);
    ~WidgetRefresher() override;

    const WidgetTimeline &timeline() const { return m_timeline; }
    // The folder under watch: the summary's, or its nearest existing ancestor.
    QStringList watchedFolders() const;

    // How long a change settles before it is read.
    static constexpr int settleMilliseconds = 100;

public Q_SLOTS:
    void reload();

Q_SIGNALS:
    // After every read that changed the entry or whether it was published.
    void changed();

private:
    void rewatch();

    const QuorvelWidgetProvider &m_provider;
    Clock &m_clock;
    QString m_directory;
    QFileSystemWatcher *m_watcher = nullptr;
    QTimer m_settle;
    std::unique_ptr<ClockTimer> m_fallback;
    WidgetTimeline m_timeline;
};

} // namespace Quorvel
