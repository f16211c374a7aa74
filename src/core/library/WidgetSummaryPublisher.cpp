/*
 * Derives a summary from the library at a given moment and writes it as JSON into the given
 * directory, logging a file error instead of passing it on.
 */
#include "WidgetSummaryPublisher.h"

#include "model/Records.h"
#include "model/WidgetSummary.h"
#include "platform/AtomicFile.h"

#include "core/StoreLog.h"

namespace Quorvel::WidgetSummaryPublisher {

QString filePath(const QString &directory)
{
    // Adds the slash itself, so the directory is given without a trailing one.
    return directory + QLatin1Char('/') + WidgetSummary::fileName();
}

void publish(const PersistedState &state, const QDateTime &now, const QString &directory)
{
    const std::optional<WidgetSummary> summary = WidgetSummary::of(state, now);
    if (!summary)
        return;
    try {
        AtomicFile::write(filePath(directory), summary->toJson());
    } catch (const FileError &error) {
        qCWarning(lcStore, "Widget summary not written: %s", qPrintable(error.description()));
    }
}

} // namespace Quorvel::WidgetSummaryPublisher
