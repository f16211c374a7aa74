#pragma once

#include "core/runtime/LocalInsights.h"
#include "model/Records.h"

#include <QList>
#include <QString>

#include <optional>

namespace Quorvel::HomeFigures {

// The home page's figures and texts, computed from the library as it is now.

// The tab of the mode last active; among equal times the first in the mode's list. None for a
// mode without tabs.
std::optional<BrowserTab> returnTab(const WorkMode &mode);

struct Metric {
    QString eyebrow;
    QString value;
    QString detail;
    bool operator==(const Metric &) const = default;
};
// Open, sleeping and inbox tabs and the memory estimate, as plain decimals.
QList<Metric> metrics(const WorkMode &active, qsizetype inboxTabs, qint64 estimatedMemoryMB);

struct ConnectorBanner {
    BrowserKind kind = BrowserKind::chrome;
    QString detail;
    std::optional<QString> connectTitle; // nothing: no connect button
    bool operator==(const ConnectorBanner &) const = default;
};
QString connectorBannerTitle();
// Shown while the selected browser's extension is not connected; nothing otherwise.
std::optional<ConnectorBanner> connectorBanner(const std::optional<BrowserConnection> &selected);

struct InsightValue {
    QString value;
    QString caption;
    bool operator==(const InsightValue &) const = default;
};
QList<InsightValue> insightValues(const QuorvelLocalInsights &insights);

// A mode tile's second line: its tab count and the key given in the mode's shortcut (the count
// alone where it is empty).
QString modeTileDetail(const WorkMode &mode);

} // namespace Quorvel::HomeFigures
