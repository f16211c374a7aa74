#include "WidgetStorage.h"

#include "model/WidgetSummary.h"

#include <QFile>

#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Quorvel {

namespace {

// The file's bytes, or nothing. Opened without blocking and checked on the open descriptor, so
// a FIFO or a device put in the file's place can neither hang the widget nor be read.
std::optional<QByteArray> readSmallRegularFile(const QString &path, qint64 limit)
{
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        return std::nullopt;
    std::optional<QByteArray> result;
    struct stat info { };
    if (::fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode) && info.st_size <= limit) {
        // One byte more than the limit tells a file that grew since fstat.
        QByteArray bytes(limit + 1, Qt::Uninitialized);
        qint64 total = 0;
        bool failed = false;
        while (total < bytes.size()) {
            const ssize_t count = ::read(descriptor, bytes.data() + total, size_t(bytes.size() - total));
            if (count < 0 && errno == EINTR)
                continue;
            if (count < 0) {
                failed = true;
                break;
            }
            if (count == 0)
                break;
            total += count;
        }
        if (!failed && total <= limit) {
            bytes.truncate(total);
            result = bytes;
        }
    }
    ::close(descriptor);
    return result;
}

// Seconds since 1970 as a date; 1970 itself for a time no date can hold.
QDateTime dateOf(double seconds)
{
    // Milliseconds must fit a 64-bit integer; beyond that no date exists.
    constexpr double limit = 9.2e15;
    if (!std::isfinite(seconds) || std::fabs(seconds) > limit)
        return QDateTime::fromMSecsSinceEpoch(0, Qt::UTC);
    const QDateTime date = QDateTime::fromMSecsSinceEpoch(qint64(std::llround(seconds * 1000.0)), Qt::UTC);
    return date.isValid() ? date : QDateTime::fromMSecsSinceEpoch(0, Qt::UTC);
}

} // namespace

WidgetStorage::WidgetStorage(QString directory, const Clock &clock)
    : m_directory(std::move(directory))
    , m_clock(clock)
{
}

QString WidgetStorage::filePath() const
{
    return m_directory + QLatin1Char('/') + WidgetSummary::fileName();
}

std::optional<QuorvelWidgetEntry> WidgetStorage::published() const
{
    const std::optional<QByteArray> bytes = readSmallRegularFile(filePath(), maximumFileSize);
    if (!bytes)
        return std::nullopt;
    const std::optional<WidgetSummaryKeys> keys = WidgetSummaryKeys::read(*bytes);
    if (!keys || keys->schemaVersion.value_or(0) != WidgetSummary::schemaVersion)
        return std::nullopt;
    return QuorvelWidgetEntry {
        dateOf(keys->updatedAt.value_or(0)),
        keys->activeModeName.value_or(QStringLiteral("Quorvel")),
        keys->activeModeSymbol.value_or(QStringLiteral("square.stack.3d.up")),
        keys->activeTabCount.value_or(0),
        keys->inboxCount.value_or(0),
    };
}

QuorvelWidgetEntry WidgetStorage::summary() const
{
    return published().value_or(QuorvelWidgetEntry::placeholder(m_clock));
}

} // namespace Quorvel
