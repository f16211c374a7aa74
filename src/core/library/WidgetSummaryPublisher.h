#pragma once

#include <QDateTime>
#include <QString>

namespace Quorvel {

struct PersistedState;

// Hands the desktop widget its summary: one atomic write of "widget-summary.json" in the
// application's folder, which the widget watches. Never fails: a library whose active mode is
// missing publishes nothing (the widget keeps what it had), and a failed write is only logged.
namespace WidgetSummaryPublisher {

QString filePath(const QString &directory);
void publish(const PersistedState &state, const QDateTime &now, const QString &directory);

} // namespace WidgetSummaryPublisher

} // namespace Quorvel
