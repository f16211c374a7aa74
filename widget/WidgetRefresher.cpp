/*
 * Turns folder changes and timer expiries into fresh timelines. A change restarts the settle
 * timer, whose timeout calls reload; reload asks the provider, re-arms the fallback timer that
 * calls it again, and emits changed if the result differs. The change handler and reload both call
 * rewatch, so the watch follows the folder as it appears or vanishes.
 */
#include "WidgetRefresher.h"

#include "platform/Clock.h"

#include <QDir>
#include <QFileInfo>

namespace Quorvel {

namespace {

QString nearestExistingFolder(const QString &directory)
{
    QString candidate = QDir::cleanPath(directory);
    while (!QFileInfo(candidate).isDir()) {
        const QString parent = QFileInfo(candidate).path();
        // A path that is its own parent ends the climb; without this test the loop could run
        // forever.
        if (parent == candidate)
            return {};
        candidate = parent;
    }
    return candidate;
}

} // namespace

WidgetRefresher::WidgetRefresher(
    const QuorvelWidgetProvider &provider, Clock &clock, QString directory, Watch watch, QObject *parent)
    : QObject(parent)
    , m_provider(provider)
    , m_clock(clock)
    , m_directory(std::move(directory))
{
    m_settle.setSingleShot(true);
    m_settle.setInterval(settleMilliseconds);
    connect(&m_settle, &QTimer::timeout, this, &WidgetRefresher::reload);
    if (watch == Watch::folder) {
        m_watcher = new QFileSystemWatcher(this);
        connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, [this] {
            // The folder may just have been made (or removed): follow it before reading.
            rewatch();
            // Starting a running timer restarts it, so changes at 0 and 60 ms give one read at 160
            // ms.
            m_settle.start();
        });
    }
    reload();
}

WidgetRefresher::~WidgetRefresher() = default;

QStringList WidgetRefresher::watchedFolders() const
{
    return m_watcher ? m_watcher->directories() : QStringList();
}

void WidgetRefresher::rewatch()
{
    if (!m_watcher)
        return;
    const QString target = nearestExistingFolder(m_directory);
    const QStringList current = m_watcher->directories();
    if (current == QStringList { target })
        return;
    if (!current.isEmpty())
        m_watcher->removePaths(current);
    if (!target.isEmpty())
        m_watcher->addPath(target);
}

void WidgetRefresher::reload()
{
    // This read also covers a change still waiting to settle.
    m_settle.stop();
    rewatch();
    WidgetTimeline next = m_provider.timeline();
    // reloadAfter is left out, so a new reload time alone signals nothing.
    const bool differs = next.isPublished != m_timeline.isPublished || next.entries != m_timeline.entries;
    m_timeline = std::move(next);
    const qint64 delay = std::max<qint64>(0, m_clock.now().msecsTo(m_timeline.reloadAfter));
    m_fallback = m_clock.singleShot(std::chrono::milliseconds(delay), [this] { reload(); });
    if (differs)
        Q_EMIT changed();
}

} // namespace Quorvel
